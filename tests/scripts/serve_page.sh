#!/usr/bin/env bash
# The status page laid out for a phone (360x800) and a desktop (1280x900) in headless
# Chromium: no sideways scroll, every row on screen with its number, status and caller, every
# alarmed row marked, a tap or a click opening the node's detail (kept live) and the
# browser's back button returning to the list.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
command -v python3 >/dev/null || { echo "python3 missing"; exit 77; }
if ! command -v chromium >/dev/null; then
  echo "chromium missing (scripts/deps.sh installs it)"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
export PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$(dirname "$0")/lib"
exec python3 - "$build" <<'PY'
import json, os, sys
from cdp import Browser, find_chromium
from serve_rig import check, failures, Bbs, Server, free_port

build = sys.argv[1]

bbs = Bbs(build, 12)
for n in range(1, 13):
    bbs.set_node(n, status=3, caller=f"Caller Number {n:02}", page=False, level="NORMAL")
bbs.set_node(2, page=True)                     # paging the sysop
bbs.set_node(4, status=3, overdue=True)        # hung
bbs.set_node(5, caller="SANDRA ROBERTS")       # VIP
bbs.set_node(6, caller="JOHN MOORE")           # bad caller
bbs.set_node(7, level="TWIT")                  # security trap
bbs.set_node(12, status=1)
alarmed = {2: "page", 4: "hung", 5: "vip", 6: "badcaller", 7: "sectrap"}
port = free_port()
srv = Server(bbs, str(port), port=port)
browser = None

LAYOUT = """(() => {
  const out = {scroll: document.documentElement.scrollWidth, width: innerWidth, rows: {}};
  for (const tr of document.querySelectorAll('#nodes tbody tr')) {
    const cell = (i) => { const r = tr.cells[i].getBoundingClientRect();
                          return {left: r.left, right: r.right, shown: r.width > 0 && r.height > 0}; };
    const first = getComputedStyle(tr.cells[0]);
    out.rows[tr.id.slice(1)] = {cells: [cell(0), cell(1), cell(6)], name: tr.cells[6].textContent.trim(),
      alarms: tr.dataset.alarms || '', marked: first.backgroundColor, plain: getComputedStyle(tr.cells[1]).backgroundColor};
  }
  return out;
})()"""

def check_layout(size, width):
    got = browser.evaluate(LAYOUT)
    # A phone widens its layout for a page too wide, so the screen's own width is the measure.
    check(got["scroll"] <= width and got["width"] == width, f"{size}: no sideways scroll ({got['scroll']}, {got['width']})")
    check(len(got["rows"]) == 12, f"{size}: every node has a row: {sorted(got['rows'])}")
    for n, row in got["rows"].items():
        inside = all(c["shown"] and c["left"] >= 0 and c["right"] <= width + 0.5 for c in row["cells"])
        check(inside, f"{size}: node {n}'s number, status and caller are on screen: {row['cells']}")
        want = alarmed.get(int(n), "")
        check(row["alarms"] == want, f"{size}: node {n} is marked with {want!r}: {row['alarms']!r}")
        check((row["marked"] == "rgb(170, 0, 0)") == bool(want),
              f"{size}: node {n}'s number cell is red exactly when it has an alarm: {row['marked']}")
    return got

def centre(node, column=6):
    r = browser.evaluate(f"(() => {{ const r = document.getElementById('n{node}').cells[{column}]"
                         f".getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; }})()")
    return r

def detail_field(name):
    return browser.evaluate(f"document.querySelector('#detail [data-field={name}]').textContent")

def check_detail(size, width, node, open_row):
    browser.wait_for(f"document.getElementById('n{node}').cells[6].textContent.startsWith('Caller Number {node:02}')")
    browser.evaluate(f"document.getElementById('n{node}').scrollIntoView()")
    x, y = centre(node)
    open_row(x, y)
    check(browser.wait_for("!document.getElementById('detail').hidden"), f"{size}: the row opens the detail")
    check(browser.evaluate("document.getElementById('list').hidden"), f"{size}: the list gives way to the detail")
    check(browser.evaluate("document.getElementById('detail-node').textContent") == str(node),
          f"{size}: the detail is node {node}'s")
    check(detail_field("name") == f"Caller Number {node:02}" and detail_field("level") == "NORMAL"
          and detail_field("status") == "LOGG", f"{size}: the detail shows the caller's fields: {detail_field('name')!r} {detail_field('level')!r} {detail_field('status')!r}")
    check(browser.evaluate(f"document.documentElement.scrollWidth <= {width}"), f"{size}: the detail fits the width")
    flags = browser.evaluate("Array.from(document.querySelectorAll('#detail [data-flag]')).map(d => d.textContent)")
    check(len(flags) == 18 and set(flags) <= {"True", "False"}, f"{size}: the detail shows the 18 flags: {flags}")
    bbs.set_node(node, caller="Someone Else")
    check(browser.wait_for("document.querySelector('#detail [data-field=name]').textContent === 'Someone Else'"),
          f"{size}: the open detail follows the file")
    bbs.set_node(node, caller=f"Caller Number {node:02}")
    browser.back()
    check(browser.wait_for("document.getElementById('detail').hidden && !document.getElementById('list').hidden"),
          f"{size}: the back button returns to the list")
    check(browser.evaluate("location.hash") == "", f"{size}: the list's own address again")

try:
    srv.wait_ready()
    browser = Browser(find_chromium())
    url = f"http://127.0.0.1:{port}/"
    shots = os.environ.get("MVMON_SHOTS")
    for size, (w, h, mobile, open_row) in {"360x800": (360, 800, True, lambda x, y: browser.tap(x, y)),
                                           "1280x900": (1280, 900, False, lambda x, y: browser.click(x, y))}.items():
        browser.navigate(url, width=w, height=h, mobile=mobile)
        check(browser.wait_for("document.getElementById('live').textContent === 'live'"), f"{size}: the page connects")
        got = check_layout(size, w)
        if w == 1280:
            table = browser.evaluate("document.getElementById('nodes').getBoundingClientRect().width")
            check(table >= 0.9 * w, f"{size}: the table uses the desktop's width: {table}")
            check(got["rows"]["1"]["cells"][2]["right"] < w, "the caller column is whole")
        banner = browser.evaluate("document.getElementById('alarms').textContent")
        check(all(f"Node {n}:" in banner for n in (2, 5, 6, 7)) and "Node # 4 " in banner,
              f"{size}: the banner names the alarmed nodes: {banner!r}")
        if shots:
            browser.screenshot(f"{shots}/list-{size}.png")
        check_detail(size, w, 3, open_row)
        if shots:
            browser.evaluate("document.getElementById('n4').click()")
            browser.wait_for("!document.getElementById('detail').hidden")
            browser.screenshot(f"{shots}/detail-{size}.png")
            browser.back()
    # A detail's own address opens it directly, and the back button of the page then shows the list.
    browser.navigate(url + "#node4", width=360, height=800, mobile=True)
    check(browser.wait_for("document.getElementById('detail-node').textContent === '4' && "
                           "!document.getElementById('detail').hidden"), "an address of a detail opens it")
    check(browser.evaluate("document.getElementById('detail').classList.contains('alarm')"), "a hung node's detail is marked")
    browser.evaluate("document.getElementById('back').click()")
    check(browser.wait_for("!document.getElementById('list').hidden"), "the page's back button shows the list")
finally:
    if browser:
        browser.close()
    srv.stop()
    bbs.remove()
if failures:
    sys.exit(f"{len(failures)} failures")
print("all passed")
PY
