# Helpers of the tmux terminal tests, sourced by them: t runs tmux on the test's own server
# (socket name in $sock), screen prints the pane, wait_for TEXT SECONDS waits until the pane
# shows TEXT, fail MESSAGE ends the test with the pane printed.
t() { tmux -L "$sock" "$@"; }
screen() { t capture-pane -p; }
wait_for() {
  for _ in $(seq 1 $(( $2 * 10 ))); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "timed out waiting for: $1"; screen; return 1
}
fail() { echo "FAIL: $*"; screen; exit 1; }
