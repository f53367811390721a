#!/usr/bin/env python3
"""The yardstick of bounceclassify's speed: Python's email package parsing
the same message files and reading each delivery-status part's recipients.

Usage: bench/bounceparse_peer.py FILE...
Prints how many recipients the reports name, so that the work is done.
"""
import email
import email.policy
import sys

recipients = 0
for path in sys.argv[1:]:
    with open(path, "rb") as f:
        message = email.message_from_binary_file(f, policy=email.policy.default)
    for part in message.walk():
        if part.get_content_type() == "message/delivery-status":
            for block in part.get_payload():
                if isinstance(block, email.message.Message) and block.get("Final-Recipient"):
                    recipients += 1
print(recipients)
