"""Reads one message from standard input as a strict RFC 5322 / MIME parser
sees it (Python's email package with policy=email.policy.strict, which
raises on any defect) and prints what a reader gets as JSON: the decoded
Subject, From display name and address, To address, the text body, the
HTML body and the errors an HTML5 parser (html5lib, as a browser reads it)
finds in it, the content types of every part in order, the decoded file
name and content type of each attachment, and the defects found. Exits 0
when the message parsed without a defect. With --html the input is an HTML
document alone, and only the HTML5 parser's errors are printed."""
import json
import sys
from email import policy
from email.parser import BytesParser


def defects_of(message):
    found = [repr(d) for d in message.defects]
    for name, value in message.items():
        found += ["%s: %r" % (name, d) for d in getattr(value, "defects", ())]
    for part in message.iter_parts() if message.is_multipart() else ():
        found += defects_of(part)
    return found


def html_errors(html):
    import html5lib  # only a message with an HTML part needs it
    parser = html5lib.HTMLParser(strict=False)
    parser.parse(html)
    return ["line %d col %d: %s %r" % (position[0], position[1], code, data)
            for position, code, data in parser.errors]


def main():
    data = sys.stdin.buffer.read()
    if sys.argv[1:] == ["--html"]:  # an HTML document alone, in UTF-8
        errors = html_errors(data.decode("utf-8"))
        json.dump({"htmlErrors": errors}, sys.stdout)
        return 1 if errors else 0
    try:
        message = BytesParser(policy=policy.strict).parsebytes(data)
        sender = message["From"].addresses[0] if message["From"] else None
        to = message["To"].addresses[0] if message["To"] else None
        text = message.get_body(("plain",))
        html = message.get_body(("html",))
        html_text = html.get_content() if html is not None else ""
        result = {
            "subject": str(message["Subject"]),
            "fromName": sender.display_name if sender else "",
            "fromAddress": sender.addr_spec if sender else "",
            "toAddress": to.addr_spec if to else "",
            "body": text.get_content() if text is not None else "",
            "html": html_text,
            "htmlErrors": html_errors(html_text) if html is not None else [],
            "structure": [part.get_content_type() for part in message.walk()],
            "attachments": [{"fileName": part.get_filename(), "contentType": part.get_content_type()}
                            for part in message.iter_attachments()],
            "defects": defects_of(message),
        }
    except Exception as error:  # the strict policy raises on the first defect
        result = {"defects": ["%s: %s" % (type(error).__name__, error)]}
    json.dump(result, sys.stdout)
    return 1 if result["defects"] else 0


if __name__ == "__main__":
    sys.exit(main())
