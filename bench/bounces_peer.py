#!/usr/bin/env python3
"""The yardstick of Remove Bounced over an mbox: Python's mailbox.mbox with
email parsing, printing sorted and each once the Final-Recipient of every
delivery-status report that failed for good (Action failed, a 5.x.x
status), which is what `skyvane bounces` suppresses of bench/mboxgen.py's
mailbox.

Usage: bench/bounces_peer.py MBOX
"""
import sys

import mailbox_peer  # beside this script: the mbox read as the mailbox benchmark's peer reads it


def hard_bounces(message):
    for part in message.walk():
        if part.get_content_type() != "message/delivery-status":
            continue
        for block in part.get_payload():
            recipient = block.get("final-recipient")
            if (recipient and ";" in recipient and str(block.get("action", "")).lower() == "failed"
                    and str(block.get("status", "")).startswith("5")):
                yield recipient.split(";", 1)[1].strip()


def main(argv):
    found = set()
    for message in mailbox_peer.messages(argv[1]):
        found.update(hard_bounces(message))
    sys.stdout.write("".join(a + "\n" for a in sorted(found)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
