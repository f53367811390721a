#!/usr/bin/env bash
# The mailbox reader next to Python's mailbox.mbox with email parsing, on the
# same generated mbox, to the same set of addresses (bench/README.md).
# Usage: bench/run mailbox [MESSAGES [BYTES_A_MESSAGE]]   (200000 and 5600: about 1 GB)
# The mbox is written once into ${SKYVANE_BENCH_DATA:-/tmp} and kept for later runs.
set -euo pipefail
bench=$1; shift
messages=${1:-200000}
size=${2:-5600}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$here/mboxfile.sh"

big=$(mbox_of "$messages")
quarter=$(mbox_of $((messages / 4)))
echo "mbox: $big, $(du -m "$big" | cut -f1) MB, $messages messages"

for run in 1 2 3; do
  /usr/bin/time -f "reader, run $run: %e s, %M KB peak" "$bench/mailboxread_bench" "$big" > "$work/ours.txt"
done
/usr/bin/time -f "reader, a quarter of the file: %e s, %M KB peak" "$bench/mailboxread_bench" "$quarter" > /dev/null
/usr/bin/time -f "Python's mailbox.mbox with email: %e s, %M KB peak" \
  /usr/bin/python3 "$here/mailbox_peer.py" "$big" > "$work/peer.txt"
if cmp -s "$work/ours.txt" "$work/peer.txt"; then
  echo "the same $(wc -l < "$work/ours.txt") addresses"
else
  echo "the addresses differ:"; diff "$work/ours.txt" "$work/peer.txt" | head -20; exit 1
fi
