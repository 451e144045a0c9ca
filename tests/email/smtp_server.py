#!/usr/bin/python3
"""Loopback SMTP server for the mail tests: stores every message it receives byte for byte.

Prints "READY <port>" once it listens. Options let it reject given recipients, require
AUTH (LOGIN, PLAIN, CRAM-MD5), offer STARTTLS with a given certificate and offer PIPELINING
(commands are read in turn either way). Every set of
credentials received is noted as one line in auth.log of the store.
"""
import argparse
import asyncio
import ctypes
import hashlib
import hmac
import json
import os
import secrets
import signal
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

PR_SET_PDEATHSIG = 1


class StoringHandler:
    def __init__(self, store, rejects, user, password, pipelining):
        self.auth_log = os.path.join(store, "auth.log")
        self.pipelining = pipelining
        self.store = store
        self.rejects = rejects
        self.user = user
        self.password = password
        self.count = 0

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        if self.pipelining:
            responses.insert(-1, "250-PIPELINING")
        return responses

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        code = self.rejects.get(address.lower())
        if code == 550:
            return "550 5.1.1 Mailbox unavailable"
        if code == 552:
            return "552 5.2.2 Mailbox full"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.store, "%04d" % self.count)
        with open(base + ".eml", "wb") as message:
            message.write(envelope.original_content)
        with open(base + ".json", "w") as meta:
            json.dump({"mail_from": envelope.mail_from,
                       "rcpt_tos": envelope.rcpt_tos,
                       "tls": session.ssl is not None,
                       "authenticated": bool(session.authenticated)}, meta)
        return "250 OK stored"

    def note_credentials(self, mechanism):
        with open(self.auth_log, "a") as log:
            log.write(mechanism + "\n")

    async def auth_CRAM__MD5(self, server, args):
        challenge = "<%s@smtp.test>" % secrets.token_hex(8)
        answer = await server.challenge_auth(challenge)
        self.note_credentials("CRAM-MD5")
        if not isinstance(answer, bytes) or b" " not in answer:
            return AuthResult(success=False, handled=False)
        user, digest = answer.rsplit(b" ", 1)
        expected = hmac.new(self.password.encode(), challenge.encode(), hashlib.md5).hexdigest()
        ok = user.decode() == self.user and hmac.compare_digest(digest.decode(), expected)
        return AuthResult(success=ok, handled=False)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--store", required=True)
    parser.add_argument("--reject", action="append", default=[], help="address=550|552")
    parser.add_argument("--auth", help="user:password; AUTH is then required")
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--pipelining", action="store_true")
    parser.add_argument("--listen", nargs=2, metavar=("ADDRESS", "PORT"), default=["127.0.0.1", "0"])
    args = parser.parse_args()

    rejects = {}
    for entry in args.reject:
        address, code = entry.rsplit("=", 1)
        rejects[address.lower()] = int(code)
    user, password = (args.auth.split(":", 1) if args.auth else ("", ""))
    handler = StoringHandler(args.store, rejects, user, password, args.pipelining)

    def authenticator(server, session, envelope, mechanism, auth_data):
        handler.note_credentials(mechanism)
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login.decode() == user and auth_data.password.decode() == password)
        return AuthResult(success=ok, handled=False)

    context = None
    if args.tls:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.tls[0], args.tls[1])

    def factory():
        return SMTP(handler, hostname="smtp.test", tls_context=context,
                    authenticator=authenticator if args.auth else None,
                    auth_required=bool(args.auth), auth_require_tls=False,
                    enable_SMTPUTF8=True)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(loop.create_server(factory, args.listen[0], int(args.listen[1])))
    port = server.sockets[0].getsockname()[1]
    loop.add_signal_handler(signal.SIGTERM, loop.stop)
    # End with the test program that started us, however it ends.
    ctypes.CDLL(None).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)
    print("READY %d" % port, flush=True)
    loop.run_forever()


if __name__ == "__main__":
    main()
