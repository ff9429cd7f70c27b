"""Puts the server under load from Python's imaplib: CLIENTS sessions append,
list, fetch, flag and expunge in INBOX at once for SECONDS seconds.

usage: imaplib_load.py PORT SECONDS CLIENTS
Each message carries its own token in its subject and body. A session checks
that every message it fetches is the one its own listing named (or is gone).
At the end a fresh session checks that every message appended and not
expunged is there exactly once, whole, and nothing else is. Prints
"load complete: N appended, M expunged, K fetched"; any fault raises. A
command unanswered for ANSWER_WAIT seconds is a fault that names the
command, so a server that stops answering fails the run instead of hanging it.
"""
import imaplib
import random
import re
import sys
import threading
import time

PORT, SECONDS, CLIENTS = int(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])
SUBJECT = re.compile(rb"Subject: (t-\d+-\d+)")
ANSWER_WAIT = 120


def message(token):
    body = (token + " ") * (50 + (hash(token) % 400))
    return ("From: c@example.org\r\nSubject: %s\r\n\r\n%s\r\nend %s\r\n"
            % (token, body, token)).encode()


def connect():
    for _ in range(100):
        try:
            conn = imaplib.IMAP4("127.0.0.1", PORT, timeout=ANSWER_WAIT)
            conn.login("u", "p")
            return conn
        except (OSError, imaplib.IMAP4.abort):
            time.sleep(0.05)
    raise RuntimeError("cannot connect")


def listing(conn):
    """Sequence number -> token, as this session's snapshot holds them."""
    typ, data = conn.fetch("1:*", "(BODY.PEEK[HEADER.FIELDS (SUBJECT)])")
    tokens = {}
    if typ != "OK":
        return tokens
    for item in data:
        if isinstance(item, tuple):
            number = int(item[0].split()[0])
            found = SUBJECT.search(item[1])
            tokens[number] = found.group(1).decode() if found else None
    return tokens


class Client(threading.Thread):
    def __init__(self, cid, deadline, faults):
        super().__init__()
        self.cid, self.deadline, self.faults = cid, deadline, faults
        self.appended, self.expunged, self.fetched = set(), set(), 0
        self.step = "connect"

    def run(self):
        try:
            self.work()
        except Exception as error:  # reported by the main thread
            self.faults.append("client %d at %s: %r" % (self.cid, self.step, error))

    def work(self):
        rng = random.Random(self.cid)
        conn = connect()
        conn.select("INBOX")
        n = 0
        while time.monotonic() < self.deadline:
            token = "t-%d-%d" % (self.cid, n)
            n += 1
            self.step = "append " + token
            typ, _ = conn.append("INBOX", None, None, message(token))
            if typ != "OK":
                raise RuntimeError("append %s: %s" % (token, typ))
            self.appended.add(token)
            self.step = "noop"
            conn.noop()
            self.step = "listing"
            seen = listing(conn)
            if seen:
                number = rng.choice(list(seen))
                self.step = "fetch %d" % number
                typ, data = conn.fetch(str(number), "(BODY.PEEK[])")
                for item in data:
                    if isinstance(item, tuple) and item[1].strip():
                        self.fetched += 1
                        if item[1] != message(seen[number]):
                            raise RuntimeError("message %d listed as %s came as %r"
                                               % (number, seen[number], item[1][:80]))
                self.step = "store seen %d" % number
                conn.store(str(number), "+FLAGS", "(\\Seen)")
            own = [k for k, v in seen.items() if v in self.appended - self.expunged]
            if own and rng.random() < 0.4:
                number = rng.choice(own)
                self.step = "delete %d" % number
                conn.store(str(number), "+FLAGS", "(\\Deleted)")
                conn.expunge()
                self.expunged.add(seen[number])
        self.step = "logout"
        conn.logout()


def main():
    deadline = time.monotonic() + SECONDS
    faults = []
    clients = [Client(c, deadline, faults) for c in range(CLIENTS)]
    for c in clients:
        c.start()
    for c in clients:
        c.join()
    if faults:
        raise SystemExit("\n".join(faults))
    expected = set()
    for c in clients:
        expected |= c.appended - c.expunged
    conn = connect()
    conn.select("INBOX")
    typ, data = conn.fetch("1:*", "(BODY.PEEK[])")
    found = []
    for item in data or []:
        if isinstance(item, tuple):
            token = SUBJECT.search(item[1]).group(1).decode()
            if item[1] != message(token):
                raise SystemExit("message %s is not whole" % token)
            found.append(token)
    conn.logout()
    if sorted(found) != sorted(expected):
        lost = expected - set(found)
        extra = [t for t in found if t not in expected or found.count(t) > 1]
        raise SystemExit("lost %s; extra or doubled %s" % (sorted(lost)[:10], extra[:10]))
    print("load complete: %d appended, %d expunged, %d fetched"
          % (sum(len(c.appended) for c in clients), sum(len(c.expunged) for c in clients),
             sum(c.fetched for c in clients)))


main()
