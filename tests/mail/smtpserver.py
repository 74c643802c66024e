#!/usr/bin/python3
"""A real SMTP server on 127.0.0.1 for the mail tests (Debian's aiosmtpd).

It listens on a free port, writes that port to --port-file once it accepts
connections, requires STARTTLS (or TLS from the start, or neither) and a login
with --user and --password, and writes every message it accepts to --maildir
as JSON: the envelope, every header line as received and the parts as an
e-mail client reads them. --refuse ADDRESS answers that recipient with 550;
--drop ADDRESS closes the connection without an answer when that recipient
is named; --delay SECONDS answers every message that much later.
"""

import argparse
import asyncio
import email
import email.policy
import json
import logging
import os
import ssl
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--port-file", required=True)
    p.add_argument("--maildir", required=True)
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--tls", choices=["starttls", "tls", "none"], default="starttls")
    p.add_argument("--user", default="")
    p.add_argument("--password", default="")
    p.add_argument("--refuse", action="append", default=[])
    p.add_argument("--drop", action="append", default=[])
    p.add_argument("--delay", type=float, default=0.0)
    return p.parse_args()


class Handler:
    def __init__(self, args):
        self.args = args
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.args.drop:
            server.transport.abort()
            return "421 closing"
        if address in self.args.refuse:
            return "550 5.1.1 <%s>: Recipient address rejected: no such mailbox" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        # A slow office server: every message is answered this late.
        if self.args.delay > 0:
            await asyncio.sleep(self.args.delay)
        raw = envelope.content
        message = email.message_from_bytes(raw, policy=email.policy.default)
        header_lines = []
        for line in raw.split(b"\r\n\r\n", 1)[0].split(b"\r\n"):
            header_lines.append(line.decode("utf-8", "replace"))
        parts = []
        for part in message.walk():
            if part.is_multipart():
                continue
            payload = part.get_payload(decode=True) or b""
            entry = {
                "type": part.get_content_type(),
                "filename": part.get_filename(),
                "cid": part.get("Content-ID"),
                "size": len(payload),
            }
            if part.get_content_maintype() == "text":
                entry["text"] = part.get_content()
            else:
                entry["head"] = payload[:8].hex()
            parts.append(entry)
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "header_lines": header_lines,
            "to": str(message["To"]),
            "from": str(message["From"]),
            "subject": str(message["Subject"]),
            "bcc": message.get_all("Bcc"),
            "parts": parts,
            "tls": server.transport.get_extra_info("sslcontext") is not None,
            "login": getattr(session, "tallomo_login", None),
        }
        self.count += 1
        name = os.path.join(self.args.maildir, "%06d.json" % self.count)
        with open(name + ".part", "w", encoding="utf-8") as f:
            json.dump(record, f)
        os.rename(name + ".part", name)
        return "250 2.0.0 Ok: queued as %06d" % self.count


def main():
    args = parse_args()
    # The refusals and drops the tests make are expected: keep the output to failures.
    warnings.simplefilter("ignore")
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.cert, args.key)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login.decode() == args.user
              and auth_data.password.decode() == args.password)
        if ok:
            session.tallomo_login = args.user
        return AuthResult(success=ok, handled=False)

    handler = Handler(args)
    login = bool(args.user)

    def factory():
        return SMTP(handler,
                    hostname="localhost",
                    tls_context=context if args.tls == "starttls" else None,
                    require_starttls=args.tls == "starttls",
                    authenticator=authenticator if login else None,
                    auth_required=login,
                    auth_require_tls=args.tls == "starttls",
                    timeout=20)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(
        loop.create_server(factory, host="127.0.0.1", port=0,
                           ssl=context if args.tls == "tls" else None))
    port = server.sockets[0].getsockname()[1]
    with open(args.port_file + ".part", "w") as f:
        f.write(str(port))
    os.rename(args.port_file + ".part", args.port_file)
    loop.run_forever()


if __name__ == "__main__":
    main()
