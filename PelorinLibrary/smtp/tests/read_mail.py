"""Reads a received mail with Python's standard email package, as a mail
program would, and prints what a reader sees as JSON (UTF-8):
    read_mail.py FILE
"""
import email
import email.policy
import email.utils
import json
import sys

with open(sys.argv[1], "rb") as f:
    message = email.message_from_binary_file(f, policy=email.policy.default)
date = message["Date"]
print(json.dumps({
    "subject": str(message["Subject"]),
    "body": message.get_content().replace("\r\n", "\n"),
    "charset": message.get_content_charset(),
    "mime": message["MIME-Version"],
    "date": bool(date) and email.utils.parsedate_to_datetime(str(date)) is not None,
    "messageId": str(message["Message-ID"] or ""),
    "defects": [type(d).__name__ for d in message.defects],
}, ensure_ascii=False))
