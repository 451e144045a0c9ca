#!/usr/bin/python3
"""Checks the newest message a test SMTP server stored, read with Python's email parser.
Usage: check_sent.py STORE RECIPIENT SUBJECT ATTACHMENT|"" LINE... [--tls] [--authenticated]
       [--letter-pdf]
The body must be the given lines, one for one; the attachment must match byte for byte. With
--letter-pdf the letter follows as "letter.pdf" (application/pdf) whose text (pdftotext) is
the lines."""
import email
import email.policy
import glob
import json
import os
import subprocess
import sys


def main():
    flags = {arg for arg in sys.argv[1:] if arg.startswith("--")}
    store, recipient, subject, attachment, *lines = [a for a in sys.argv[1:] if a not in flags]
    newest = sorted(glob.glob(os.path.join(store, "*.json")))[-1]
    meta = json.load(open(newest))
    raw = open(newest[:-5] + ".eml", "rb").read()
    message = email.message_from_bytes(raw, policy=email.policy.default)
    problems = []
    if meta["rcpt_tos"] != [recipient]:
        problems.append("recipients %r" % meta["rcpt_tos"])
    if str(message["Subject"]) != subject:
        problems.append("subject %r" % str(message["Subject"]))
    if b"\r\nFrom: Bob Sender<bob@home.test>\r\n" not in raw:
        problems.append("From header")
    for flag in ("tls", "authenticated"):
        if meta[flag] != ("--" + flag in flags):
            problems.append("%s is %s" % (flag, meta[flag]))
    body, files, types = None, [], []
    for part in message.walk():
        if part.is_multipart():
            continue
        if part.get_content_disposition() == "attachment":
            files.append((part.get_filename(), part.get_payload(decode=True)))
            types.append(part.get_content_type())
        elif body is None:
            body = part.get_content()
    body_lines = body.replace("\r\n", "\n").rstrip("\n").split("\n")
    print("body:", json.dumps(body_lines))
    if body_lines != lines:
        problems.append("body %r" % body_lines)
    expected = [(os.path.basename(attachment), open(attachment, "rb").read())] if attachment else []
    if "--letter-pdf" in flags:
        if not files or files[-1][0] != "letter.pdf" or types[-1] != "application/pdf":
            problems.append("no letter.pdf last: %r" % list(zip([n for n, _ in files], types)))
        else:
            text = subprocess.run(["pdftotext", "-", "-"], input=files.pop()[1],
                                  capture_output=True).stdout.decode("utf-8")
            if text.split() != " ".join(lines).split():
                problems.append("letter.pdf text %r" % text)
    if files != expected:
        problems.append("attachments %r" % [(name, len(data)) for name, data in files])
    for problem in problems:
        print("problem:", problem)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
