# Helpers of the tmux terminal tests, sourced by them: t runs tmux on the test's own server
# (socket name in $sock), screen prints the pane, wait_for TEXT [SECONDS] waits until the pane
# shows TEXT (10 s unless given), fail MESSAGE ends the test with the pane printed.
. "$(dirname "${BASH_SOURCE[0]}")/cleanup.sh"

t() { tmux -L "$sock" "$@"; }
screen() { t capture-pane -p "$@"; }
wait_for() {
  for _ in $(seq 1 $(( ${2:-10} * 10 ))); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "timed out waiting for: $1"; screen; return 1
}
fail() { echo "FAIL: $*"; screen || true; exit 1; }

# The start every tmux test shares: tmux_test BUILD NAME [PROGRAM...] sets build (the build
# folder), dir (a fresh folder) and sock (NAME-<pid>), and skips the test (77) without tmux
# or without one of the programs in the build folder. On exit the tmux server is ended,
# then the test's own on_exit runs if it has one, and dir is removed.
tmux_test() {
  build=$(cd "$1" && pwd)
  sock="$2-$$"
  shift 2
  command -v tmux >/dev/null || { echo "tmux missing (scripts/deps.sh installs it): skipped"; exit 77; }
  local program
  for program in "$@"; do [ -x "$build/$program" ] || { echo "$program not built: skipped"; exit 77; }; done
  dir=$(mktemp -d)
  trap tmux_test_end EXIT
}
tmux_test_end() {
  t kill-server 2>/dev/null || true
  if declare -F on_exit >/dev/null; then on_exit || true; fi
  remove_tree "$dir"
}
