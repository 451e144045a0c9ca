#!/usr/bin/python3
"""Reads a stored message with Python's own MIME parser and prints what it found as JSON.
With a second argument, each attachment is also written into that folder under its name."""
import email
import email.policy
import hashlib
import json
import os
import sys


def main():
    raw = open(sys.argv[1], "rb").read()
    message = email.message_from_bytes(raw, policy=email.policy.default)
    result = {
        "headers": {name: str(value) for name, value in message.items()},
        "max_line": max((len(line) for line in raw.split(b"\r\n")), default=0),
        "bare_lf": raw.replace(b"\r\n", b"").count(b"\n"),
        "defects": [type(d).__name__ for part in message.walk() for d in part.defects],
        "body": None,
        "body_charset": None,
        "attachments": [],
    }
    for part in message.walk():
        if part.is_multipart():
            continue
        if part.get_content_disposition() == "attachment":
            data = part.get_payload(decode=True)
            result["attachments"].append({
                "filename": part.get_filename(),
                "content_type": part.get_content_type(),
                "size": len(data),
                "sha256": hashlib.sha256(data).hexdigest(),
            })
            if len(sys.argv) > 2:
                name = os.path.basename(part.get_filename() or "attachment")
                with open(os.path.join(sys.argv[2], name), "wb") as saved:
                    saved.write(data)
        elif result["body"] is None:
            result["body"] = part.get_content()
            result["body_charset"] = part.get_content_charset()
            result["transfer_encoding"] = part.get("Content-Transfer-Encoding", "")
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main()
