#!/usr/bin/python3
"""Delivers mail into a Maildir folder the way a delivery agent does: each
message is written into tmp/ and renamed into new/.

    deliver_mail.py MAILDIR COUNT FROM SUBJECT ID_PREFIX [SPREAD_SECONDS [TIMES_FILE]]

Message i (1..COUNT) has the subject "SUBJECT i" and the Message-ID
<ID_PREFIX-i@e2e.pelorin>; the deliveries are spread evenly over SPREAD_SECONDS
(0: as fast as possible). With TIMES_FILE, one line "i nanoseconds" per mail
gives the CLOCK_MONOTONIC time of its rename into new/. DELIVER_NO_FSYNC=1 in
the environment skips the flush to disk, for a burst faster than the reader.
"""
import base64
import os
import socket
import sys
import time


def main():
    maildir, count, sender, subject, prefix = sys.argv[1:6]
    spread = float(sys.argv[6]) if len(sys.argv) > 6 else 0.0
    count = int(count)
    sync = os.environ.get("DELIVER_NO_FSYNC") != "1"
    times = open(sys.argv[7], "w") if len(sys.argv) > 7 else None
    start = time.monotonic()
    for i in range(1, count + 1):
        text = f"{subject} {i}"
        encoded = base64.b64encode(text.encode("utf-8")).decode("ascii")
        body = (
            f"From: {sender}\n"
            "To: me@pelorin.example\n"
            f"Subject: =?UTF-8?B?{encoded}?=\n"
            f"Message-ID: <{prefix}-{i}@e2e.pelorin>\n"
            "Date: Mon, 02 Nov 2026 10:00:00 +0900\n"
            "MIME-Version: 1.0\n"
            "Content-Type: text/plain; charset=UTF-8\n\n"
            "Delivered from outside.\n"
        ).encode("utf-8")
        name = f"{int(time.time())}.M{time.time_ns() % 10**9}P{os.getpid()}Q{i}.{socket.gethostname()}"
        tmp = os.path.join(maildir, "tmp", name)
        with open(tmp, "wb") as f:
            f.write(body)
            if sync:
                f.flush()
                os.fsync(f.fileno())
        os.rename(tmp, os.path.join(maildir, "new", name))
        if times:
            times.write(f"{i} {time.monotonic_ns()}\n")
        if spread > 0:
            due = start + spread * i / count
            pause = due - time.monotonic()
            if pause > 0:
                time.sleep(pause)
    if times:
        times.close()


if __name__ == "__main__":
    main()
