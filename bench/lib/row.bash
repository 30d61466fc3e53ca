# What the row scripts of bench/rows share (bench/run.sh collects their ROW lines).

# row NAME MEASURED FLOOR UNIT GOAL [higher]: one row, measured against its floor in the same
# run. GOAL is the highest ratio allowed (with `higher`, the lowest), or - for a figure that
# is only reported.
row() {
  awk -v n="$1" -v m="$2" -v f="$3" -v u="$4" -v g="$5" -v d="${6:-lower}" 'BEGIN {
    r = f > 0 ? m / f : 0
    if (g == "-") { verdict = "info"; shown = "-" }
    else if (d == "higher") { verdict = r >= g ? "ok" : "OVER"; shown = ">= " g }
    else { verdict = r <= g ? "ok" : "OVER"; shown = "<= " g }
    printf "ROW|%s|%.4g|%.4g|%s|%.2f|%s|%s\n", n, m, f, u, r, shown, verdict
  }'
}

# The median of the numbers on standard input, one a line.
median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The value of KEY=VALUE in a line of benchpty.
field() {  # KEY LINE
  sed -n "s/.*\\b$1=\\([0-9.]*\\).*/\\1/p" <<<"$2"
}

# board DIR NODES: a bbs-sim board with REFRESH 1, the saver out of the way and no events.
board() {
  "$build/bbs-sim" init "$1" --nodes "$2" >/dev/null
  sed -i -e 's/^REFRESH=.*/REFRESH=1\r/' -e 's/^SAVER=.*/SAVER=30000\r/' -e '/^EVENT=/d' "$1/MVMON.CFG"
}

# The console's switch that turns the beyond-polling skip of unchanged passes off, when it has one.
poll_switch() {
  "$build/MVMON" --help 2>&1 | grep -q -- '--poll' && echo --poll || true
}
