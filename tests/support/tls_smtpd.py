"""A real SMTP server for the tests: aiosmtpd on 127.0.0.1, on a port of the
system's choosing, which it prints as its first line of output once it
listens. It runs until it is killed.

The test account is the user name in SKYVANE_TEST_USER and the password in
SKYVANE_TEST_PASSWORD (from the environment, so neither shows in a process
list).

With --token-file, the mechanisms XOAUTH2 and OAUTHBEARER accept the user
with any access token listed in that file (one a line, read at each AUTH);
another token gets the error challenge, whose JSON status is
--challenge-status, and after the client's answer to it "535 5.7.8".
"""
import argparse
import asyncio
import base64
import json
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


def authenticator(user, password, refusal):
    def check(server, session, envelope, mechanism, data):
        if refusal:
            return AuthResult(success=False, handled=False, message=refusal)
        ok = (isinstance(data, LoginPassword)
              and data.login == user.encode() and data.password == password.encode())
        # Not handled: aiosmtpd then answers 535 itself.
        return AuthResult(success=ok, handled=False, auth_data=data if ok else None)
    return check


class BearerTokens:
    """The mechanisms that sign in with a bearer token, as the large
    providers run them: the token is checked against the file the tests'
    authorization server writes."""

    def __init__(self, user, token_file, challenge_status, refusal):
        self.user = user
        self.token_file = token_file
        self.challenge_status = challenge_status
        self.refusal = refusal

    def _valid(self, user, token):
        try:
            with open(self.token_file, encoding="ascii") as f:
                tokens = {line.strip() for line in f if line.strip()}
        except OSError:
            tokens = set()
        return user == self.user and token in tokens

    async def _check(self, server, args, parse, ack, status):
        if self.refusal:
            await server.push(self.refusal)
            return AuthResult(success=False, handled=True)
        if len(args) != 2:
            await server.push("501 5.5.2 An initial response is required")
            return AuthResult(success=False, handled=True)
        try:
            user, token = parse(base64.b64decode(args[1], validate=True).decode())
        except (ValueError, UnicodeDecodeError):
            await server.push("501 5.5.2 Can't read the initial response")
            return AuthResult(success=False, handled=True)
        if self._valid(user, token):
            return AuthResult(success=True, auth_data=user)
        challenge = json.dumps({"status": self.challenge_status or status, "schemes": "Bearer",
                                "scope": "https://mail.google.com/"})
        answer = await server.challenge_auth(challenge)
        if answer != ack:
            await server.push("501 5.5.2 Wrong answer to the error challenge")
        else:
            await server.push("535 5.7.8 Username and Password not accepted")
        return AuthResult(success=False, handled=True)

    @staticmethod
    def _pairs(text):
        return dict(kv.split("=", 1) for kv in text.split("\x01") if kv)

    def _xoauth2(self, text):
        if not text.endswith("\x01\x01"):
            raise ValueError
        pairs = self._pairs(text)
        return pairs["user"], pairs["auth"].removeprefix("Bearer ")

    def _oauthbearer(self, text):
        header, _, rest = text.partition(",\x01")
        if not header.startswith("n,a=") or not rest.endswith("\x01\x01"):
            raise ValueError
        user = header[4:].replace("=2C", ",").replace("=3D", "=")
        return user, self._pairs(rest)["auth"].removeprefix("Bearer ")

    async def auth_XOAUTH2(self, server, args):
        return await self._check(server, args, self._xoauth2, b"", "401")

    async def auth_OAUTHBEARER(self, server, args):
        return await self._check(server, args, self._oauthbearer, b"\x01", "invalid_token")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--security", choices=["none", "starttls", "tls"], default="none")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--require-starttls", action="store_true",
                        help="refuse every command but EHLO, NOOP, QUIT before STARTTLS")
    parser.add_argument("--mechanisms", default="PLAIN,LOGIN",
                        help="AUTH mechanisms offered, of PLAIN, LOGIN, XOAUTH2 and OAUTHBEARER; empty for none")
    parser.add_argument("--token-file", help="access tokens XOAUTH2 and OAUTHBEARER accept")
    parser.add_argument("--challenge-status", help="the status of the error challenge's JSON")
    parser.add_argument("--auth-refusal", help="the reply to every AUTH, password or token, at once")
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
                                    os.environ.get("SKYVANE_TEST_PASSWORD", ""), args.auth_refusal),
        auth_required=args.auth_required,
        # Over TLS from the first byte the session is encrypted without STARTTLS.
        auth_require_tls=args.security == "starttls",
        auth_exclude_mechanism={"PLAIN", "LOGIN", "XOAUTH2", "OAUTHBEARER"} - offered,
        enable_SMTPUTF8=args.smtputf8,
    )
    if args.security == "starttls":
        options.update(tls_context=context, require_starttls=args.require_starttls)

    loop = asyncio.new_event_loop()
    store = Store(args.store, not args.no_8bitmime)
    tokens = BearerTokens(os.environ.get("SKYVANE_TEST_USER", ""), args.token_file or "",
                          args.challenge_status, args.auth_refusal)
    store.auth_XOAUTH2 = tokens.auth_XOAUTH2
    store.auth_OAUTHBEARER = tokens.auth_OAUTHBEARER
    server = loop.run_until_complete(loop.create_server(
        lambda: SMTP(store, loop=loop, **options),
        host="127.0.0.1", port=0,
        ssl=context if args.security == "tls" else None))
    print(server.sockets[0].getsockname()[1], flush=True)
    loop.run_forever()


if __name__ == "__main__":
    sys.exit(main())
