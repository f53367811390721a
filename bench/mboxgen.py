#!/usr/bin/env python3
"""Writes an mbox for the mailbox benchmark: N messages of about SIZE bytes.

Usage: bench/mboxgen.py FILE MESSAGES [BYTES_A_MESSAGE]

Every 50th message is an unsubscribe request (the forms people write, in
turn), the one after it a delivery-status report of a bounce; the rest are
ordinary mail with a text part and a base64 attachment, some with a body
line "From " that the mbox quotes. The same arguments write the same bytes.
"""
import base64
import random
import sys

REQUESTS = [
    lambda a: f"Subject: UNSUBSCRIBE {a}",
    lambda a: f"Subject: unsubscribe <{a}> please",
    lambda a: f"Subject: Re: UNSUBSCRIBE\t{a}",
    lambda a: "Subject: =?UTF-8?B?" + base64.b64encode(f"UNSUBSCRIBE {a}".encode()).decode() + "?=",
    lambda a: f"Subject: AW: Unsubscribe\n {a}",
]


def request(i):
    address = f"leaver{i}@x.example"
    if i % 300 == 0:  # a bare reply: the sender leaves
        return f"From: Leaver <{address}>\nTo: list@x.example\nSubject: unsubscribe\n\nPlease take me off.\n"
    return f"From: someone{i}@x.example\nTo: list@x.example\n{REQUESTS[(i // 50) % len(REQUESTS)](address)}\n\nThanks\n"


def bounce(i):
    gone = f"gone{i}@y.example"
    return (f"From: MAILER-DAEMON@mx.y.example\nTo: list@x.example\nSubject: Undelivered Mail Returned to Sender\n"
            f"MIME-Version: 1.0\nContent-Type: multipart/report; report-type=delivery-status; boundary=\"R{i}\"\n\n"
            f"--R{i}\nContent-Type: text/plain\n\nThis is the mail system at host mx.y.example.\n"
            f"I'm sorry to have to inform you that your message could not be delivered.\n\n"
            f"--R{i}\nContent-Type: message/delivery-status\n\nReporting-MTA: dns; mx.y.example\n\n"
            f"Final-Recipient: rfc822; {gone}\nOriginal-Recipient: rfc822;{gone}\nAction: failed\n"
            f"Status: 5.1.1\nDiagnostic-Code: smtp; 550 5.1.1 <{gone}>: Recipient address rejected\n\n"
            f"--R{i}\nContent-Type: message/rfc822\n\nFrom: list@x.example\nTo: {gone}\nSubject: News {i}\n\nHello\n"
            f"--R{i}--\n")


def ordinary(i, size, rng):
    text = "".join(f"Line {n} of message {i}, some words to read.\n" for n in range(12))
    if i % 7 == 0:
        text += "From here on the body holds a line that the mbox quotes.\n"
    head = (f"From: Person {i} <person{i}@z.example>\nTo: list@x.example\nSubject: A message number {i}\n"
            f"Date: Thu, 31 Dec 2026 20:00:00 +0000\nMessage-ID: <{i}@z.example>\nMIME-Version: 1.0\n"
            f"Content-Type: multipart/mixed; boundary=\"M{i}\"\n\n--M{i}\nContent-Type: text/plain; charset=utf-8\n\n")
    attachment_bytes = max(0, (size - len(head) - len(text) - 200) * 3 // 4)
    data = base64.encodebytes(rng.randbytes(attachment_bytes)).decode()
    return (head + text + f"--M{i}\nContent-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n\n"
            + data + f"--M{i}--\n")


def quoted(message):
    return "".join(">" + line if line.lstrip(">").startswith("From ") else line
                   for line in message.splitlines(keepends=True))


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    path, count = argv[1], int(argv[2])
    size = int(argv[3]) if len(argv) > 3 else 5600
    rng = random.Random(26)
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        for i in range(count):
            if i % 50 == 0:
                message = request(i)
            elif i % 50 == 1:
                message = bounce(i)
            else:
                message = ordinary(i, size, rng)
            out.write(f"From sender@z.example Thu Dec 31 20:00:00 2026\n{quoted(message)}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
