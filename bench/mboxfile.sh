# Sourced by the mbox benchmarks: mbox_of MESSAGES prints the path of
# bench/mboxgen.py's mbox of that many messages of $size bytes in
# ${SKYVANE_BENCH_DATA:-/tmp}, written once and kept for later runs.
mbox_of() {
  local path="${SKYVANE_BENCH_DATA:-/tmp}/skyvane-mailbox-$1-$size.mbox"
  [ -f "$path" ] || python3 "$(dirname "${BASH_SOURCE[0]}")/mboxgen.py" "$path" "$1" "$size"
  echo "$path"
}
