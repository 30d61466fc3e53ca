#include "MVMON/serve/serve_assets.h"

namespace mvmon {

// Every text from the BBS goes in through textContent, never as markup.
const char* const kPageScript = R"JS('use strict';
(function () {
  if (location.search.indexOf('token=') >= 0) history.replaceState(null, '', location.pathname);
  const byId = (id) => document.getElementById(id);
  const tbody = document.querySelector('#nodes tbody');

  function setRow(row) {
    let tr = byId('n' + row.node);
    if (!tr) {
      tr = document.createElement('tr');
      tr.id = 'n' + row.node;
      tbody.appendChild(tr);
    }
    while (tr.cells.length < row.cells.length) tr.insertCell();
    row.cells.forEach((cell, i) => {
      const td = tr.cells[i];
      if (td.textContent !== cell[0]) td.textContent = cell[0];
      if (td.className !== cell[1]) td.className = cell[1];
    });
  }

  function setCounters(id, counters) {
    const table = byId(id);
    const rows = counters.map((c) => {
      const tr = document.createElement('tr');
      const th = document.createElement('th');
      const td = document.createElement('td');
      th.textContent = c[0];
      td.textContent = c[1];
      tr.append(th, td);
      return tr;
    });
    table.replaceChildren(...rows);
  }

  function setAlarms(alarms) {
    const box = byId('alarms');
    const items = alarms.map((text) => {
      const li = document.createElement('li');
      li.textContent = text;
      return li;
    });
    box.querySelector('ul').replaceChildren(...items);
    box.hidden = alarms.length === 0;
  }

  function apply(view) {
    view.rows.forEach(setRow);
    byId('clock').textContent = view.time;
    byId('reset').textContent = view.reset;
    setCounters('totals', view.totals);
    setCounters('periods', view.periods);
    setAlarms(view.alarms);
  }

  const live = byId('live');
  const events = new EventSource('events');
  events.addEventListener('view', (e) => apply(JSON.parse(e.data)));
  events.onopen = () => { live.textContent = 'live'; };
  events.onerror = () => { live.textContent = 'reconnecting'; };
})();
)JS";

const char* const kPageStyle = R"CSS(
body { background: #0000aa; color: #ffffff; font-family: "DejaVu Sans Mono", "Courier New", monospace;
  margin: 0.5em; }
h1 { font-size: 1.2em; display: inline; margin-right: 1em; }
h2 { font-size: 1em; text-align: center; margin: 0.6em 0 0.3em; }
h3 { font-size: 1em; margin: 0.3em 0; }
header { border-bottom: 1px solid #ffffff; padding-bottom: 0.3em; }
#live { color: #55ffff; }
#alarms { background: #aa0000; color: #ffff55; font-weight: bold; border: 2px solid #ffff55;
  padding: 0.3em 0.6em; margin: 0.5em 0; }
#alarms ul { margin: 0; padding-left: 1.2em; }
.scroll { overflow-x: auto; max-width: 100%; }
table#nodes { border-collapse: collapse; }
#nodes th { font-weight: normal; text-align: left; border-bottom: 1px solid #ffffff; padding: 0 0.4ch; }
#nodes td { white-space: pre; padding: 0 0.4ch; }
.stats { display: flex; flex-wrap: wrap; gap: 0 3em; }
.counters th { font-weight: normal; text-align: right; padding-right: 1ch; }
.counters td { background: #00aaaa; color: #000000; padding: 0 1ch; text-align: right; }
.k { animation: blink 1s steps(1, end) infinite; }
@keyframes blink { 50% { color: transparent; } }
@media (max-width: 600px) { body { font-size: 12px; margin: 0.2em; } }
.f0 { color: #000000; } .f1 { color: #0000aa; } .f2 { color: #00aa00; } .f3 { color: #00aaaa; }
.f4 { color: #aa0000; } .f5 { color: #aa00aa; } .f6 { color: #aa5500; } .f7 { color: #aaaaaa; }
.f8 { color: #555555; } .f9 { color: #5555ff; } .f10 { color: #55ff55; } .f11 { color: #55ffff; }
.f12 { color: #ff5555; } .f13 { color: #ff55ff; } .f14 { color: #ffff55; } .f15 { color: #ffffff; }
.b0 { background: #000000; } .b1 { background: #0000aa; } .b2 { background: #00aa00; }
.b3 { background: #00aaaa; } .b4 { background: #aa0000; } .b5 { background: #aa00aa; }
.b6 { background: #aa5500; } .b7 { background: #aaaaaa; }
)CSS";

}  // namespace mvmon
