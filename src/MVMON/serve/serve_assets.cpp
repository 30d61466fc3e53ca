#include "MVMON/serve/serve_assets.h"

namespace mvmon {

// Every text from the BBS goes in through textContent, never as markup.
const char* const kPageScript = R"JS('use strict';
(function () {
  if (location.search.indexOf('token=') >= 0) history.replaceState(null, '', location.pathname + location.hash);
  const byId = (id) => document.getElementById(id);
  const tbody = document.querySelector('#nodes tbody');
  const rows = new Map();  // node number: its last row of the view
  let shown = 0;           // the node whose detail is open, 0 for the list

  function markAlarms(tr, alarms) {
    const names = (alarms || []).join(' ');
    if ((tr.dataset.alarms || '') === names) return;
    tr.classList.toggle('alarm', names !== '');
    if (names) tr.dataset.alarms = names; else delete tr.dataset.alarms;
  }

  function setRow(row) {
    rows.set(row.node, row);
    let tr = byId('n' + row.node);
    if (!tr) {
      tr = document.createElement('tr');
      tr.id = 'n' + row.node;
      tbody.appendChild(tr);
    }
    tr.tabIndex = 0;
    while (tr.cells.length < row.cells.length) tr.insertCell();
    row.cells.forEach((cell, i) => {
      const td = tr.cells[i];
      if (td.textContent !== cell[0]) td.textContent = cell[0];
      if (td.className !== cell[1]) td.className = cell[1];
    });
    markAlarms(tr, row.alarms);
    if (row.node === shown) showDetail(row);
  }

  function setCounters(id, counters) {
    const table = byId(id);
    const trs = counters.map((c) => {
      const tr = document.createElement('tr');
      const th = document.createElement('th');
      const td = document.createElement('td');
      th.textContent = c[0];
      td.textContent = c[1];
      tr.append(th, td);
      return tr;
    });
    table.replaceChildren(...trs);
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

  const stateTexts = {ok: '', unreadable: '(not current)', partial: '(no record)', missing: '(no record)'};

  function showDetail(row) {
    const d = row.detail || {};
    byId('detail-node').textContent = String(row.node);
    byId('detail-state').textContent = stateTexts[d.state] || '';
    const section = byId('detail');
    section.querySelectorAll('[data-field]').forEach((dd) => {
      dd.textContent = d[dd.dataset.field] || '';
    });
    const set = new Set(d.flags || []);
    section.querySelectorAll('[data-flag]').forEach((dd) => {
      dd.textContent = set.has(Number(dd.dataset.flag)) ? 'True' : 'False';
    });
    markAlarms(section, row.alarms);
  }

  // The detail is a place in the history, so that the back button returns to the list.
  function route() {
    const m = /^#node(\d+)$/.exec(location.hash);
    const row = m ? rows.get(Number(m[1])) : undefined;
    shown = row ? row.node : 0;
    if (row) showDetail(row);
    byId('detail').hidden = !row;
    byId('list').hidden = !!row;
    if (row) window.scrollTo(0, 0);
  }

  function open(tr) {
    if (!tr || !tr.id) return;
    history.pushState({fromList: true}, '', '#node' + tr.id.slice(1));
    route();
  }

  tbody.addEventListener('click', (e) => open(e.target.closest('tr')));
  tbody.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') open(e.target.closest('tr'));
  });
  byId('back').addEventListener('click', () => {
    if (history.state && history.state.fromList) return history.back();
    history.replaceState(null, '', location.pathname);  // opened at the detail's own address
    route();
  });
  window.addEventListener('popstate', route);

  function apply(view) {
    view.rows.forEach(setRow);
    byId('clock').textContent = view.time;
    byId('reset').textContent = view.reset;
    setCounters('totals', view.totals);
    setCounters('periods', view.periods);
    setAlarms(view.alarms);
    if (!shown && location.hash) route();
  }

  const live = byId('live');
  const events = new EventSource('events');
  events.addEventListener('view', (e) => apply(JSON.parse(e.data)));
  events.onopen = () => { live.textContent = 'live'; };
  events.onerror = () => { live.textContent = 'reconnecting'; };

  // The node commands (served by the console with --serve-control): each asked again, sent
  // with the session's CSRF token, its result shown when the console has carried it out.
  const commands = byId('commands');
  if (commands) {
    let csrf = '';
    let asked = null;
    const sent = new Set();
    const say = (text) => { byId('command-result').textContent = text; };
    const session = async () => {
      if (csrf) return csrf;
      const r = await fetch('control/session');
      if (!r.ok) throw new Error('the console gave no session (' + r.status + ')');
      csrf = (await r.json()).csrf;
      return csrf;
    };
    commands.addEventListener('click', (e) => {
      const button = e.target.closest('button[data-command]');
      if (!button || !shown) return;
      asked = {node: shown, command: button.dataset.command, label: button.textContent};
      byId('confirm-text').textContent = asked.label + ' on node ' + asked.node + '?';
      byId('confirm').hidden = false;
    });
    byId('confirm-no').addEventListener('click', () => { asked = null; byId('confirm').hidden = true; });
    byId('confirm-yes').addEventListener('click', async () => {
      const a = asked;
      asked = null;
      byId('confirm').hidden = true;
      if (!a) return;
      try {
        const r = await fetch('control/command', {
          method: 'POST',
          headers: {'Content-Type': 'application/x-www-form-urlencoded', 'X-CSRF-Token': await session()},
          body: 'node=' + a.node + '&command=' + encodeURIComponent(a.command)});
        const answer = await r.json().catch(() => ({text: String(r.status)}));
        if (r.status === 202) {
          sent.add(answer.id);
          say(a.label + ' on node ' + a.node + ': sent');
        } else {
          if (r.status === 403) csrf = '';
          say(a.label + ' on node ' + a.node + ': refused, ' + answer.text);
        }
      } catch (err) {
        say(a.label + ' on node ' + a.node + ': ' + (err.message || err));
      }
    });
    events.addEventListener('command', (e) => {
      const result = JSON.parse(e.data);
      if (sent.delete(result.id)) say(result.text);
    });
    window.addEventListener('popstate', () => { byId('confirm').hidden = true; });
  }
})();
)JS";

// Columns drop as the screen narrows, the least needed first (the detail shows them all);
// the node number, its status and the caller always stay.
const char* const kPageStyle = R"CSS(
body { background: #0000aa; color: #ffffff; font-family: "DejaVu Sans Mono", "Courier New", monospace;
  margin: 0.5em 1em; font-size: 16px; }
h1 { font-size: 1.2em; display: inline; margin-right: 1em; }
h2 { font-size: 1em; margin: 0.6em 0 0.3em; }
h3 { font-size: 1em; margin: 0.6em 0 0.2em; color: #55ffff; }
header { border-bottom: 1px solid #ffffff; padding-bottom: 0.3em; }
#live { color: #55ffff; }
#alarms { background: #aa0000; color: #ffff55; font-weight: bold; border: 2px solid #ffff55;
  padding: 0.3em 0.6em; margin: 0.5em 0; }
#alarms ul { margin: 0; padding-left: 1.2em; }
table#nodes { border-collapse: collapse; width: 100%; }
#nodes th { font-weight: normal; text-align: left; vertical-align: bottom; border-bottom: 1px solid #ffffff;
  padding: 0 0.4ch; }
#nodes td { white-space: pre; padding: 0.1em 0.4ch; overflow: hidden; text-overflow: clip; }
#nodes tbody tr { cursor: pointer; }
#nodes tbody tr:hover td, #nodes tbody tr:focus td { outline: 1px dotted #ffffff; }
#nodes tr.alarm > td:first-child { background: #aa0000; color: #ffff55; font-weight: bold;
  box-shadow: inset 0.3em 0 #ffff55; }
#nodes tr.alarm > td:first-child::after { content: "!"; }
.stats { display: flex; flex-wrap: wrap; gap: 0 3em; }
.counters th { font-weight: normal; text-align: right; padding-right: 1ch; }
.counters td { background: #00aaaa; color: #000000; padding: 0 1ch; text-align: right; }
#back { font: inherit; background: #00aaaa; color: #000000; border: 0; padding: 0.4em 1em; margin: 0.6em 0;
  cursor: pointer; }
#commands { display: flex; flex-wrap: wrap; gap: 0.5em; }
#commands button, #confirm button { font: inherit; background: #aaaaaa; color: #000000; border: 0;
  padding: 0.5em 0.8em; cursor: pointer; }
#confirm { background: #aa0000; color: #ffff55; padding: 0.4em 0.8em; margin: 0.6em 0; }
#confirm p { margin: 0 0 0.4em; }
#command-result { color: #55ff55; }
#detail.alarm h2 { background: #aa0000; color: #ffff55; padding: 0 0.3em; }
.fields { display: grid; grid-template-columns: repeat(auto-fill, minmax(17em, 1fr)); gap: 0.15em 2em;
  margin: 0; }
.fields div { display: flex; gap: 1ch; min-width: 0; }
.fields dt { color: #aaaaaa; white-space: nowrap; }
.fields dd { margin: 0; color: #ffff55; overflow-wrap: anywhere; }
.k { animation: blink 1s steps(1, end) infinite; }
@keyframes blink { 50% { color: transparent; } }
@media (max-width: 760px) {
  body { font-size: 14px; margin: 0.3em; }
  #nodes th:nth-child(4), #nodes td:nth-child(4), #nodes th:nth-child(8), #nodes td:nth-child(8) { display: none; }
}
@media (max-width: 560px) {
  body { font-size: 13px; }
  #nodes th:nth-child(3), #nodes td:nth-child(3), #nodes th:nth-child(6), #nodes td:nth-child(6),
  #nodes th:nth-child(9), #nodes td:nth-child(9) { display: none; }
}
@media (max-width: 340px) {
  #nodes th:nth-child(5), #nodes td:nth-child(5) { display: none; }
}
.f0 { color: #000000; } .f1 { color: #0000aa; } .f2 { color: #00aa00; } .f3 { color: #00aaaa; }
.f4 { color: #aa0000; } .f5 { color: #aa00aa; } .f6 { color: #aa5500; } .f7 { color: #aaaaaa; }
.f8 { color: #555555; } .f9 { color: #5555ff; } .f10 { color: #55ff55; } .f11 { color: #55ffff; }
.f12 { color: #ff5555; } .f13 { color: #ff55ff; } .f14 { color: #ffff55; } .f15 { color: #ffffff; }
.b0 { background: #000000; } .b1 { background: #0000aa; } .b2 { background: #00aa00; }
.b3 { background: #00aaaa; } .b4 { background: #aa0000; } .b5 { background: #aa00aa; }
.b6 { background: #aa5500; } .b7 { background: #aaaaaa; }
)CSS";

}  // namespace mvmon
