#!/usr/bin/env bash
# The node commands of the web page, which only the console gives (--serve-control): in
# headless Chromium a command asked again, confirmed and carried out (the record's flags and
# the down-request file checked, the line in MVMON.LOG); a command without the session's CSRF
# token, with a foreign Origin, or by GET refused; no control route without --serve-control;
# no --serve-control without a token.
set -euo pipefail
here=$(dirname "$0")
. "$here/lib/tmux.bash"
tmux_test "${1:-build}" mvmon-serve-control MVMON bbs-sim
command -v python3 >/dev/null || { echo "python3 missing: skipped"; exit 77; }
if ! command -v chromium >/dev/null; then
  echo "chromium missing (scripts/deps.sh installs it)"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
"$build/bbs-sim" init "$dir/bbs" --nodes 3 >/dev/null
sed -i '/^EVENT=/d' "$dir/bbs/MVMON.CFG"
sed -i 's/^REFRESH=.*/REFRESH=1\r/' "$dir/bbs/MVMON.CFG"
token="control-token-$$-0123456789"
printf '%s\n' "$token" >"$dir/token"
chmod 600 "$dir/token"

refused() {  # expected message piece, then the arguments
  local want=$1 rc=0; shift
  (cd "$dir/bbs" && "$build/MVMON" "$@" >"$dir/out" 2>"$dir/err") || rc=$?
  [ "$rc" -eq 2 ] || fail "$* ended with $rc: $(cat "$dir/err")"
  grep -qF -- "$want" "$dir/err" || fail "$*: $(cat "$dir/err")"
}
refused "--serve-control needs --token-file" --serve 127.0.0.1:1 --serve-control
refused "--serve-control works with --serve" --serve-control --token-file "$dir/token"
refused "--serve-secure works with --serve-control" --serve 127.0.0.1:1 --serve-secure

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
t new-session -d -x 80 -y 25 "env -i HOME='$dir' PATH='$PATH' LANG=C.UTF-8 TERM=xterm-256color bash --norc --noprofile -i"
sleep 0.3
t send-keys "cd '$dir/bbs' && '$build/MVMON' --serve 127.0.0.1:$port --serve-control --token-file '$dir/token'" Enter
wait_for "Node List" 10 || fail "the console did not start"

export PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$here/lib"
python3 - "$build" "$dir/bbs" "$port" "$token" <<'PY' || fail "the page's commands"
import json, os, sys, time
from cdp import Browser, find_chromium
from serve_rig import check, failures, Bbs, Server, free_port, request

build, bbsdir, port, token = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]


bbs = Bbs.__new__(Bbs)
bbs.build, bbs.dir, bbs.nodeinfo = build, bbsdir, os.path.join(bbsdir, "NODEINFO.DAT")
bbs.set_node(2, status=3, caller="Carol Caller", page=False)

def record(n):
    with open(bbs.nodeinfo, "rb") as f:
        f.seek(n * 238)
        return f.read(238)

auth = {"Authorization": f"Bearer {token}"}
for _ in range(50):  # the console's server answers
    try:
        request("127.0.0.1", port, path="/", headers=auth)
        break
    except OSError:
        time.sleep(0.1)

# A session over plain HTTP, as a script would; then the checks.
status, headers, body = request("127.0.0.1", port, path="/control/session", headers=auth)
check(status == 200, f"a session: {status} {body!r}")
cookie = headers.get("set-cookie", "")
check("HttpOnly" in cookie and "SameSite=Strict" in cookie and "Secure" not in cookie, f"the session cookie: {cookie}")
session = cookie.split(";")[0]
csrf = json.loads(body)["csrf"]
origin = f"http://127.0.0.1:{port}"
form = {"Content-Type": "application/x-www-form-urlencoded"}

def post(headers, body="node=2&command=down", path="/control/command"):
    h = {**auth, **form, "Cookie": session, "Content-Length": str(len(body)), **headers}
    lines = [f"POST {path} HTTP/1.1", f"Host: 127.0.0.1:{port}", "Connection: close"] + [f"{k}: {v}" for k, v in h.items()]
    import socket
    s = socket.create_connection(("127.0.0.1", port), timeout=10)
    s.sendall(("\r\n".join(lines) + "\r\n\r\n" + body).encode())
    data = b""
    while chunk := s.recv(65536):
        data += chunk
    s.close()
    return int(data.split()[1])

check(post({"Origin": origin}) == 403, "a command without the CSRF token is refused")
check(post({"Origin": origin, "X-CSRF-Token": csrf[:-1] + ("1" if csrf[-1] == "0" else "0")}) == 403, "a command with a wrong CSRF token is refused")
check(post({"Origin": "http://evil.example", "X-CSRF-Token": csrf}) == 403, "a command from a foreign Origin is refused")
check(post({"X-CSRF-Token": csrf}) == 403, "a command with neither Origin nor Referer is refused")
status, _, _ = request("127.0.0.1", port, path="/control/command?node=2&command=down", headers={**auth, "Cookie": session})
check(status == 405, f"a command by GET is refused: {status}")
time.sleep(1.5)
check(record(2)[143] & 0x03 == 0 and not os.path.exists(os.path.join(bbsdir, "MVMDN.2")), "no refused command acted")

browser = Browser(find_chromium())
try:
    browser.navigate(f"http://127.0.0.1:{port}/?token={token}", width=360, height=800, mobile=True)
    check(browser.wait_for("document.getElementById('live').textContent === 'live'"), "the console's page connects")
    check(browser.wait_for("(document.getElementById('n2')?.cells[6]?.textContent ?? '').startsWith('Carol Caller')"),
          "node 2's caller is shown")
    browser.evaluate("document.getElementById('n2').scrollIntoView()")
    x, y = browser.evaluate("(() => { const r = document.getElementById('n2').cells[6].getBoundingClientRect();"
                            " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
    browser.tap(x, y)
    check(browser.wait_for("!document.getElementById('detail').hidden"), "the tap opens the detail")
    buttons = browser.evaluate("Array.from(document.querySelectorAll('#commands button')).map(b => b.dataset.command)")
    check(buttons == ["down-after-logoff", "down", "reboot", "up", "logoff"], f"the node commands: {buttons}")

    def press(selector):
        x, y = browser.evaluate(f"(() => {{ const b = document.querySelector('{selector}'); b.scrollIntoView();"
                                " const r = b.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()")
        browser.tap(x, y)

    press("#commands button[data-command=down]")
    check(browser.wait_for("!document.getElementById('confirm').hidden"), "the command is asked again")
    check("node 2" in browser.evaluate("document.getElementById('confirm-text').textContent"), "the question names the node")
    press("#confirm-no")
    time.sleep(1.5)
    check(record(2)[143] & 0x03 == 0, "No sends nothing")
    press("#commands button[data-command=down]")
    browser.wait_for("!document.getElementById('confirm').hidden")
    press("#confirm-yes")
    check(browser.wait_for("document.getElementById('command-result').textContent === 'down on node 2'", 15),
          f"the result is shown: {browser.evaluate('document.getElementById(`command-result`).textContent')!r}")
    check(record(2)[143] & 0x03 == 0x03, f"flags 9 and 10 are set in node 2's record: {record(2)[143]:#x}")
    check(os.path.exists(os.path.join(bbsdir, "MVMDN.2")), "the down-request file MVMDN.2 is there")
    log = open(os.path.join(bbsdir, "MVMON.LOG"), encoding="latin-1").read()
    check("Web: down on node 2 (session " in log, f"the command is logged: {log[-300:]!r}")
    press("#commands button[data-command=up]")
    browser.wait_for("!document.getElementById('confirm').hidden")
    press("#confirm-yes")
    check(browser.wait_for("document.getElementById('command-result').textContent === 'up on node 2'", 15), "up is carried out")
    check(not os.path.exists(os.path.join(bbsdir, "MVMDN.2")), "up deletes the down-request file")
finally:
    browser.close()

# The headless reader has no control route at all.
hport = free_port()
srv = Server(bbs, str(hport), port=hport)
try:
    srv.wait_ready()
    for path in ("/control/session", "/control/command"):
        status, _, _ = request("127.0.0.1", hport, path=path)
        check(status == 404, f"without --serve-control {path} does not exist: {status}")
    status, _, _ = request("127.0.0.1", hport, method="POST", path="/control/command", headers={"Content-Length": "0"})
    check(status == 404, f"without --serve-control a POST finds no route: {status}")
finally:
    srv.stop()
if failures:
    sys.exit(f"{len(failures)} failures")
print("all passed")
PY
t send-keys F10
sleep 0.5
echo ok
