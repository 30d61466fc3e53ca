#!/usr/bin/env bash
# The status page of MVMON --serve in headless Chromium: every node's caller and status
# after load, a change in NODEINFO.DAT reaching its row without a reload, an alarm's
# banner, a hostile caller name shown as text, and a phone-wide viewport.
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
import json, sys
from cdp import Browser, find_chromium
from serve_rig import check, failures, Bbs, Server, free_port

build = sys.argv[1]
HOSTILE = "<img src=x onerror=alert(1)>"


def cell(node, column):
    return f"(document.getElementById('n{node}')?.cells[{column}]?.textContent ?? '')"

bbs = Bbs(build, 6)
callers = {1: "Alice Alpha", 2: "Bob Beta", 3: HOSTILE}
for n, name in callers.items():
    bbs.set_node(n, status=3, caller=name, page=False)
bbs.set_node(4, status=1)
for n in (5, 6):
    bbs.set_node(n, status=0)
port = free_port()
srv = Server(bbs, str(port), port=port)
browser = None
try:
    srv.wait_ready()
    browser = Browser(find_chromium())
    url = f"http://127.0.0.1:{port}/"
    browser.navigate(url)
    check(browser.wait_for("document.getElementById('live').textContent === 'live'"), "the page connects to /events")
    expected = {1: ("LOGG", "Alice Alpha"), 2: ("LOGG", "Bob Beta"), 3: ("LOGG", HOSTILE[:19]),
                4: (" UP ", "Waiting For Calls..."[:19]), 5: ("DOWN", ""), 6: ("DOWN", "")}
    for n, (status, caller) in expected.items():
        got = browser.evaluate(f"[{cell(n, 0)}, {cell(n, 1)}, {cell(n, 6)}]")
        check(got[0].strip() == str(n) and got[1] == status and got[2].rstrip() == caller,
              f"node {n} shows status {status!r} and caller {caller!r}: {got}")
    check(browser.evaluate("document.getElementById('alarms').hidden"), "no alarm banner while none stands")

    browser.evaluate("window.notReloaded = true")
    bbs.set_node(2, caller="Carol Gamma")
    check(browser.wait_for(f"{cell(2, 6)}.startsWith('Carol Gamma')"), "node 2's new caller reaches its row")
    check(browser.evaluate("window.notReloaded === true"), "the page was not reloaded")
    marked_up = "<b>x</b><img src=z>"  # 19 characters: the whole of it fits the column
    bbs.set_node(1, caller=marked_up)
    check(browser.wait_for(f"{cell(1, 6)} === {json.dumps(marked_up)}"), "a changed row shows markup as text")
    check(browser.evaluate("document.querySelectorAll('#nodes b, img').length") == 0, "no element made from the new name")

    bbs.set_node(3, page=True)
    check(browser.wait_for("!document.getElementById('alarms').hidden"), "a page raises the alarm banner")
    banner = browser.evaluate("document.getElementById('alarms').textContent")
    check(HOSTILE[:20] in banner and "Node 3" in banner, f"the banner names the node and the caller as text: {banner!r}")
    check(browser.evaluate("document.querySelectorAll('img').length") == 0, "no element was made from a caller name")
    check(not browser.dialogs(), "no script of a caller name ran")
    check(browser.evaluate(f"{cell(3, 1)}") == "PSYS", "the paging node shows PSYS")
    check(browser.evaluate(f"{cell(3, 6)}").rstrip() == HOSTILE[:19], "the row made again still shows the name as text")
    bbs.set_node(3, page=False)
    check(browser.wait_for("document.getElementById('alarms').hidden"), "the banner goes once the page ends")

    browser.navigate(url, width=360, height=740, mobile=True)
    check(browser.wait_for("document.getElementById('live').textContent === 'live'"), "the phone page connects")
    fits = browser.evaluate("""(() => {
        const row = document.getElementById('n1');
        const inside = (el) => { const r = el.getBoundingClientRect(); return r.left >= 0 && r.right <= innerWidth + 0.5; };
        return [inside(row.cells[0]), inside(row.cells[6]), document.documentElement.scrollWidth <= innerWidth,
                row.cells[6].getBoundingClientRect().right, innerWidth];
    })()""")
    check(fits[0] and fits[1], f"at 360 px the node number and the caller are on screen: {fits}")
    check(fits[2], f"at 360 px only the table scrolls sideways, not the page: {fits}")
finally:
    if browser:
        browser.close()
    srv.stop()
    bbs.remove()
if failures:
    sys.exit(f"{len(failures)} failures")
print("all passed")
PY
