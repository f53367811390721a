"""A real SMTP server for the tests: aiosmtpd on 127.0.0.1, on a port of the
system's choosing, which it prints as its first line of output once it
listens. It runs until it is killed.

The test account is the user name in SKYVANE_TEST_USER and the password in
SKYVANE_TEST_PASSWORD (from the environment, so neither shows in a process
list).
"""
import argparse
import asyncio
import logging
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Store:
    """Keeps each message's exact bytes in a file of its own (NNNN.eml), and
    its envelope next to it (NNNN.env: the MAIL FROM address on the first
    line, one RCPT TO address a line after it). Both are written before the
    end of the data is answered."""

    def __init__(self, folder, eight_bit_mime):
        self.folder = folder
        self.count = 0
        self.eight_bit_mime = eight_bit_mime

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        if self.eight_bit_mime:
            return responses
        return [r for r in responses if r != "250-8BITMIME"]

    @staticmethod
    def _write(path, data):
        # Written aside, then renamed, so that a reader never sees half a file.
        with open(path + ".tmp", "wb") as f:
            f.write(data)
        os.rename(path + ".tmp", path)

    async def handle_DATA(self, server, session, envelope):
        if self.folder:
            self.count += 1
            base = os.path.join(self.folder, "%04d" % self.count)
            addresses = [envelope.mail_from] + list(envelope.rcpt_tos)
            self._write(base + ".env", "\n".join(addresses).encode())
            self._write(base + ".eml", envelope.original_content)
        return "250 OK"


def authenticator(user, password):
    def check(server, session, envelope, mechanism, data):
        ok = (isinstance(data, LoginPassword)
              and data.login == user.encode() and data.password == password.encode())
        # Not handled: aiosmtpd then answers 535 itself.
        return AuthResult(success=ok, handled=False, auth_data=data if ok else None)
    return check


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--security", choices=["none", "starttls", "tls"], default="none")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--require-starttls", action="store_true",
                        help="refuse every command but EHLO, NOOP, QUIT before STARTTLS")
    parser.add_argument("--mechanisms", default="PLAIN,LOGIN",
                        help="AUTH mechanisms offered, of PLAIN and LOGIN; empty for none")
    parser.add_argument("--auth-required", action="store_true",
                        help="refuse MAIL FROM before a successful AUTH")
    parser.add_argument("--no-8bitmime", action="store_true", help="leave 8BITMIME out of the EHLO reply")
    parser.add_argument("--smtputf8", action="store_true", help="offer SMTPUTF8")
    parser.add_argument("--store", help="folder for the messages received")
    parser.add_argument("--transcript", help="file for every command line received")
    args = parser.parse_args()

    if args.transcript:
        handler = logging.FileHandler(args.transcript)
        handler.setFormatter(logging.Formatter("%(message)s"))
        logger = logging.getLogger("mail.log")
        logger.addHandler(handler)
        logger.setLevel(logging.DEBUG)

    context = None
    if args.security != "none":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    offered = {m for m in args.mechanisms.split(",") if m}
    options = dict(
        hostname="skyvane.test",
        authenticator=authenticator(os.environ.get("SKYVANE_TEST_USER", ""),
                                    os.environ.get("SKYVANE_TEST_PASSWORD", "")),
        auth_required=args.auth_required,
        # Over TLS from the first byte the session is encrypted without STARTTLS.
        auth_require_tls=args.security == "starttls",
        auth_exclude_mechanism={"PLAIN", "LOGIN"} - offered,
        enable_SMTPUTF8=args.smtputf8,
    )
    if args.security == "starttls":
        options.update(tls_context=context, require_starttls=args.require_starttls)

    loop = asyncio.new_event_loop()
    store = Store(args.store, not args.no_8bitmime)
    server = loop.run_until_complete(loop.create_server(
        lambda: SMTP(store, loop=loop, **options),
        host="127.0.0.1", port=0,
        ssl=context if args.security == "tls" else None))
    print(server.sockets[0].getsockname()[1], flush=True)
    loop.run_forever()


if __name__ == "__main__":
    sys.exit(main())
