#!/usr/bin/env bash
# Remove Bounced as `skyvane bounces MBOX --list FILE` over a generated mbox
# (bench/mboxgen.py: every 50th message a delivery report), next to
# Python's mailbox.mbox with email reading the same file's reports, to the
# same set of addresses; and over a quarter of the file, for the memory.
# Usage: bench/bounces_mbox.sh SKYVANE [MESSAGES [BYTES_A_MESSAGE]]   (200000 and 5600: about 1 GB)
# The mbox is written once into ${SKYVANE_BENCH_DATA:-/tmp} and kept for later runs.
set -euo pipefail
skyvane=$1; shift
messages=${1:-200000}
size=${2:-5600}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$here/mboxfile.sh"

# A fresh copy of the command in a folder of its own, which is its data
# folder (the suppression file and the bounce record), and an empty list.
bounces() { # label mbox
  rm -rf "$work/folder" && mkdir "$work/folder"
  cp "$skyvane" "$work/folder/skyvane"
  : > "$work/folder/list.ema"
  /usr/bin/time -f "$1: %e s, %M KB peak" "$work/folder/skyvane" bounces "$2" --list "$work/folder/list.ema"
}

big=$(mbox_of "$messages")
quarter=$(mbox_of $((messages / 4)))
echo "mbox: $big, $(du -m "$big" | cut -f1) MB, $messages messages"
for run in 1 2 3; do
  bounces "skyvane bounces, run $run" "$big"
done
cut -f1 "$work/folder/suppressed.txt" | sort -u > "$work/ours.txt"
bounces "skyvane bounces, a quarter of the file" "$quarter"
/usr/bin/time -f "Python's mailbox.mbox with email: %e s, %M KB peak" \
  /usr/bin/python3 "$here/bounces_peer.py" "$big" > "$work/peer.txt"
if cmp -s "$work/ours.txt" "$work/peer.txt"; then
  echo "the same $(wc -l < "$work/ours.txt") addresses"
else
  echo "the addresses differ:"; diff "$work/ours.txt" "$work/peer.txt" | head -20; exit 1
fi
