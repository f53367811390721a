#!/usr/bin/env bash
# The Extract with a screen reader running: Orca (Debian's orca, speech and
# braille off, its preferences in a fresh folder) on the desktop of
# bench/xdesktop instead of atspilistener, and extraction_bench on a mailbox
# of MESSAGES messages, every fourth without Subject, staying open
# afterwards. Orca's CPU time is sampled every 50 ms: its backlog has ended
# when that time stops growing. Prints how long after the last Extract's end
# Orca was last busy, and fails when Orca did not start or was busy to the
# end of the stay.
#
# Usage: bench/run orca [MESSAGES [STAY]]   (defaults 200000 and 30 seconds;
#        bench/run passes BENCHDIR first)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ]; then
  sed -n '11,12s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
benchdir=$(cd "$1" && pwd)
messages=${2:-200000}
stay=${3:-30}
say() { echo "bench/orca: $*" >&2; }

if [ -z "${SKYVANE_ORCA_DESKTOP:-}" ]; then
  # A benchmark's tool, not the program's or the tests': installed here.
  if ! command -v orca >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends orca >/dev/null
  fi
  SKYVANE_ORCA_DESKTOP=1 SKYVANE_ATSPI_LISTENER=none exec "$top/bench/xdesktop" "$0" "$@"
fi

. "$top/bench/processes.sh"
work=$(mktemp -d)
orca= sampler= # the ids of the screen reader and of the sampling of its CPU time
trap 'endProcesses $sampler $orca; rm -rf "$work"' EXIT

# Orca will not start beside another of the same user; one that a run
# before has just ended may still be on its way out.
for _ in $(seq 50); do
  pgrep -u "$(id -u)" -f "bin/orca" >/dev/null || break
  sleep 0.1
done
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
  orca --disable speech --disable braille >"$work/orca.out" 2>&1 &
orca=$!
# Orca registers for the desktop's events as it starts; it takes a few seconds.
for _ in $(seq 100); do
  grep -q "org.a11y.atspi.Registry\|Orca" "$work/orca.out" 2>/dev/null && break
  sleep 0.1
done
sleep 5
kill -0 "$orca" 2>/dev/null || { say "Orca did not start: $(tail -n3 "$work/orca.out")"; exit 1; }
( while kill -0 "$orca" 2>/dev/null; do
    echo "$EPOCHREALTIME $(awk '{print $14 + $15}' "/proc/$orca/stat")"
    sleep 0.05
  done ) >"$work/cpu" &
sampler=$!

SKYVANE_BENCH_STAY=$stay "$benchdir/extraction_bench" "$messages" --fourth-without-subject | tee "$work/bench"
kill "$sampler"; wait "$sampler" 2>/dev/null || true; sampler=
ended=$(sed -n 's/^Extract [0-9]* ended at //p' "$work/bench" | tail -n1)
[ -n "$ended" ] || { say "no Extract ended"; exit 1; }
# The last sample at which Orca's CPU time had grown, within the stay.
awk -v ended="$ended" -v stay="$stay" '
  NR > 1 && $2 != cpu && $1 < ended + stay - 1 { last = $1 }
  { cpu = $2 }
  END {
    if (last == "" || last < ended) printf "Orca was idle from the last Extract'"'"'s end on\n"
    else printf "Orca was last busy %.1f s after the last Extract'"'"'s end\n", last - ended
    if (last != "" && last > ended + stay - 2) exit 1
  }' "$work/cpu" || { say "Orca was still busy when the program went"; exit 1; }
echo "Orca's CPU time over the run: $(awk 'END { printf "%.2f", $2 / 100 }' "$work/cpu") s"
