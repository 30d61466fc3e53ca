# Sourced by the terminal tests. A console ended by tmux's kill-server gets SIGHUP and
# then writes its exit settings and log line into the BBS folder, so the folder is
# removed once the last writer has let go (at most about 5 s).
remove_tree() {
  local i
  for i in $(seq 50); do
    rm -rf "$@" 2>/dev/null && return 0
    sleep 0.1
  done
  rm -rf "$@"
}
