#!/usr/bin/env python3
"""The mailbox benchmark's peer: Python's mailbox.mbox with email parsing.

Usage: bench/mailbox_peer.py MBOX

Prints, sorted and each once, the addresses the program takes from the same
mbox: those of the unsubscribe requests (the subject's first word after
Re:/AW:/Fwd: prefixes UNSUBSCRIBE, the first addr-spec after it, else the
From address) and the Final-Recipient of each delivery-status report.
"""
import email
import email.policy
import mailbox
import re
import sys

PREFIX = re.compile(r"^\s*(?:(?:re|aw|fwd):\s*)*", re.IGNORECASE)
ADDR_SPEC = re.compile(r"^[^\s<>@]+@[^\s<>@]+$")


def candidate(word):
    if "<" in word:
        word = word[word.index("<") + 1:]
        word = word.split(">", 1)[0]
    if word.lower().startswith("mailto:"):
        word = word[7:]
    return word.lstrip("([\"'").rstrip(".,;:!?)]\"'")


def unsubscribe_address(message):
    subject = str(message.get("subject", ""))
    words = PREFIX.sub("", subject).split()
    if not words or words[0].upper() != "UNSUBSCRIBE":
        return None
    for word in words[1:]:
        address = candidate(word)
        if ADDR_SPEC.match(address):
            return address
    sender = message.get("from")
    if sender is not None and sender.addresses and ADDR_SPEC.match(sender.addresses[0].addr_spec):
        return sender.addresses[0].addr_spec
    return ""


def bounce_addresses(message):
    for part in message.walk():
        if part.get_content_type() == "message/delivery-status":
            for block in part.get_payload():
                recipient = block.get("final-recipient")
                if recipient and ";" in recipient:
                    yield recipient.split(";", 1)[1].strip()


def messages(path):
    """The messages of the mbox, each parsed by email with its default policy."""
    return mailbox.mbox(path, factory=lambda f: email.message_from_binary_file(f, policy=email.policy.default),
                        create=False)


def main(argv):
    found = set()
    for message in messages(argv[1]):
        address = unsubscribe_address(message)
        if address:
            found.add(address)
        found.update(bounce_addresses(message))
    sys.stdout.write("".join(a + "\n" for a in sorted(found)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
