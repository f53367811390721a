#!/usr/bin/env bash
# The real program as a user with an assistive tool runs it: the release
# build's executable, copied into a temporary folder so that its settings,
# log and working message are there, on the desktop of bench/xdesktop (a
# fresh Xvfb, Qt's xcb platform, the accessibility bridge on, an assistive
# tool taking every event). atspidriver presses its buttons through the
# accessibility bus and answers its dialogs on the screen: nothing of the
# benchmark is inside the program.
#   1. "Send Emails" to RECIPIENTS addresses (the address file named on the
#      command line, loaded at start) to smtp-sink on 127.0.0.1, the question
#      answered Yes; the end is the log's "N failed" line. In the same run
#      smtp_bench gives the client alone's rate to its own smtp-sink.
#   2. "Extract" three times on a mailbox of MESSAGES messages (the settings
#      name it), the file dialog cancelled; the end is the display area's
#      "Total : N" line. In the same run `grep | awk | sort -u` of the file.
#   3. "Load Email List" of ADDRESSES addresses in a fresh start of the
#      program, the file dialog cancelled; next to `sort -u` of the file.
# Each time runs from the answer to the end; each peak is the program's
# resident peak above its size at the answer.
#
# Usage: bench/run realprogram [--fourth-without-subject] [MESSAGES [RECIPIENTS [ADDRESSES]]]
#        (defaults 200000, 10000 and 1000000; bench/run passes BENCHDIR first;
#        --fourth-without-subject: every fourth message of the mailbox has no Subject)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ]; then
  sed -n '20,22s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
if [ -z "${SKYVANE_REALPROGRAM_DESKTOP:-}" ]; then
  # The assistive tool of the build the benchmark runs, wherever it is started from.
  SKYVANE_REALPROGRAM_DESKTOP=1 SKYVANE_ATSPI_LISTENER="$1/atspilistener" exec "$top/bench/xdesktop" "$0" "$@"
fi
benchdir=$(cd "$1" && pwd)
shift
mailboxKind=()
if [ "${1:-}" = --fourth-without-subject ]; then
  mailboxKind=("$1"); shift
fi
messages=${1:-200000}
recipients=${2:-10000}
addresses=${3:-1000000}
executable="$benchdir/../app/skyvane-mailer"
driver="$benchdir/atspidriver"
for f in "$executable" "$driver" "$benchdir/benchfiles" "$benchdir/smtp_bench"; do
  [ -x "$f" ] || { echo "bench/realprogram: no $f (build release with -DSKYVANE_BENCH=ON)" >&2; exit 1; }
done

. "$top/bench/processes.sh"
work=$(mktemp -d)
program=
sink=
stop() {
  endProcesses $program $sink
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 1' INT TERM

say() { echo "bench/realprogram: $*" >&2; }
now() { echo "$EPOCHREALTIME"; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
# The best (lowest) and the worst of the numbers given.
best() { printf '%s\n' "$@" | sort -g | head -n1; }
worst() { printf '%s\n' "$@" | sort -g | tail -n1; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
# Runs a shell command line three times, output thrown away; prints the times.
timed3() {
  local i t0
  for i in 1 2 3; do
    t0=$(now)
    sh -c "$1" >/dev/null || { say "failed: $1"; exit 1; }
    elapsed "$t0" "$(now)"; echo
  done
}

# The program and its files: settings, working message, address files, mailbox.
cp "$executable" "$work/skyvane-mailer"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
sinkuser=()
[ "$(id -u)" -eq 0 ] && sinkuser=(-u nobody) # it refuses to run as root otherwise
/usr/sbin/smtp-sink "${sinkuser[@]}" "127.0.0.1:$port" 1024 &
sink=$!
settings() { # LSTFILE
  printf '[Data]\r\nMailServer=127.0.0.1\r\nSmtpPort=%s\r\nFrom=sender@example.com\r\nSignOn=bench\r\n' "$port"
  printf 'MbxFile=%s\r\nLstFile=%s\r\nMtgFile=%s\r\n' "$work/bench.mbx" "$1" "$work/message.ems"
}
settings "$work/send.ema" >"$work/skyvane-mailer.ini"
# The inputs of sendrun_bench, addressfile_bench and extraction_bench.
"$benchdir/benchfiles" message "$work/skyvane-mailer.txt"
"$benchdir/benchfiles" recipients "$work/send.ema" "$recipients"
"$benchdir/benchfiles" addresses "$work/million.ema" "$addresses"
expected=$("$benchdir/benchfiles" mailbox "$work/bench.mbx" "$messages" "${mailboxKind[@]}")
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.05
done
(exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { say "smtp-sink did not start on port $port"; exit 1; }

# The program on the desktop; drive BUTTON ANSWER END prints "seconds peak-kB line".
start() {
  "$work/skyvane-mailer" "$@" 2>>"$work/stderr" &
  program=$!
}
drive() {
  "$driver" "$program" "$@" || { say "driving the program failed (its stderr: $(tail -n3 "$work/stderr"))"; exit 1; }
}
quit() {
  kill "$program"
  wait "$program" 2>/dev/null || true
  program=
}

# 1. The send run.
start "$work/send.ema"
out=$(drive "Send Emails" Yes "file:$work/skyvane-mailer.log: failed")
IFS=$'\t' read -r sendSeconds sendPeak sendLine <<<"$out"
sent=$(grep -a 'emails sent succesfully' "$work/skyvane-mailer.log" | tail -n1 | awk '{print $(NF-3)}')
failed=$(echo "$sendLine" | awk '{print $(NF-1)}')

# 2. The Extract, three times in the same program.
extracts=()
extractPeak=0
for i in 1 2 3; do
  out=$(drive Extract Cancel "text:Total : ")
  IFS=$'\t' read -r seconds peak line <<<"$out"
  [ "$line" = "Total : $expected" ] || { say "the Extract ended with '$line', not 'Total : $expected'"; exit 1; }
  extracts+=("$seconds")
  [ "$peak" -gt "$extractPeak" ] && extractPeak=$peak
done
programPeak=$(awk '/^VmHWM:/ {print $2}' "/proc/$program/status")
programResident=$(awk '/^VmRSS:/ {print $2}' "/proc/$program/status")
quit

# 3. The Load, in a fresh start that names the large address file.
settings "$work/million.ema" >"$work/skyvane-mailer.ini"
start
out=$(drive "Load Email List" Cancel "text: EMails loaded")
IFS=$'\t' read -r loadSeconds loadPeak loadLine <<<"$out"
quit
[ "$loadLine" = "$addresses EMails loaded" ] || { say "the Load ended with '$loadLine'"; exit 1; }

# The commands to compare with, in the same run.
cat "$work/bench.mbx" >/dev/null # in the page cache, as for the program
out=$(timed3 "grep -a '^Subject: SUBSCRIBE' '$work/bench.mbx' | awk '{print \$NF}' | sort -u")
mapfile -t pipeline <<<"$out"
out=$(timed3 "sort -u '$work/million.ema'")
mapfile -t sorts <<<"$out"
client=$("$benchdir/smtp_bench" "$recipients") || { say "smtp_bench failed: $client"; exit 1; }
clientRate=$(echo "$client" | sed -n 's/^TSyncSmtpCli::SendMailSync: *\([0-9.]*\) messages.*/\1/p')
[ -n "$clientRate" ] || { say "no client rate in smtp_bench's report: $client"; exit 1; }

mailboxKb=$(( $(stat -c %s "$work/bench.mbx") / 1024 ))
fileKb=$(( $(stat -c %s "$work/million.ema") / 1024 ))
sendRate=$(awk -v n="$sent" -v s="$sendSeconds" 'BEGIN { printf "%.0f", n / s }')
echo "the real program ($executable) on $DISPLAY, xcb, bridge on, driven through AT-SPI, dialogs shown and answered"
echo "send run: $recipients recipients to smtp-sink on 127.0.0.1, 1 KB message"
echo "  Send Emails:                    $sendSeconds s, $sent sent, $failed failed, $sendRate messages/s, peak $(mb "$sendPeak") MB above the program at the answer"
echo "  client alone (smtp_bench):      $clientRate messages/s"
echo "  the program's run reaches $(awk -v a="$sendRate" -v b="$clientRate" 'BEGIN { printf "%.0f", 100 * a / b }') % of the client alone's rate"
echo "mailbox: $messages messages${mailboxKind[*]:+, every fourth without Subject}, $(mb "$mailboxKb") MB"
echo "  Extract:                        $(best "${extracts[@]}")-$(worst "${extracts[@]}") s, peak $(mb "$extractPeak") MB above the program at the answer, $expected addresses"
echo "  grep | awk | sort -u:           $(best "${pipeline[@]}")-$(worst "${pipeline[@]}") s"
echo "  Extract / pipeline (best):      $(ratio "$(best "${extracts[@]}")" "$(best "${pipeline[@]}")")x"
echo "address file: $addresses addresses, $(mb "$fileKb") MB"
echo "  Load Email List:                $loadSeconds s, peak $(mb "$loadPeak") MB above the program at the answer ($(awk -v a="$loadPeak" -v b="$fileKb" 'BEGIN { printf "%.2f", a / b }')x the file)"
echo "  sort -u:                        $(best "${sorts[@]}")-$(worst "${sorts[@]}") s, $(ratio "$(best "${sorts[@]}")" "$loadSeconds")x the Load's time"
echo "program after the send run and the Extracts: resident $(mb "$programResident") MB, peak $(mb "$programPeak") MB since the last answer"
if [ "$sent" != "$recipients" ] || [ "$failed" != 0 ]; then
  say "not every message was sent"
  exit 1
fi
