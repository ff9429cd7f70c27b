"""SMTP peers for the mail-sending tests, on 127.0.0.1 at a free port that
is printed as the first line.

  smtp_peer.py store DIR     an aiosmtpd server; each mail becomes DIR/N.json
                             with its envelope sender, recipients and content
  smtp_peer.py greet554 DIR  greets with 554 and writes every line it then
                             receives to DIR/lines.txt
  smtp_peer.py silent        accepts connections and never says a word
  smtp_peer.py backlog       listens with a full queue and never accepts, so
                             a further connection is never answered
"""
import asyncio
import json
import os
import socket
import sys
import time

mode = sys.argv[1]


def store(out_dir):
    from aiosmtpd.smtp import SMTP

    class Handler:
        count = 0

        async def handle_DATA(self, server, session, envelope):
            Handler.count += 1
            with open(os.path.join(out_dir, "%d.json" % Handler.count), "w") as f:
                json.dump({"from": envelope.mail_from, "to": envelope.rcpt_tos,
                           "content": envelope.original_content.decode("latin-1")}, f)
            return "250 OK"

    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(
        loop.create_server(lambda: SMTP(Handler()), "127.0.0.1", 0))
    print(server.sockets[0].getsockname()[1], flush=True)
    loop.run_forever()


def greet554(out_dir):
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(5)
    print(listener.getsockname()[1], flush=True)
    while True:
        conn, _ = listener.accept()
        conn.sendall(b"554 no service here\r\n")
        conn.settimeout(2)
        with open(os.path.join(out_dir, "lines.txt"), "ab") as log:
            try:
                while True:
                    data = conn.recv(4096)
                    if not data:
                        break
                    log.write(data)
                    log.flush()
            except OSError:
                pass
        conn.close()


def silent():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(5)
    print(listener.getsockname()[1], flush=True)
    held = []
    while True:
        conn, _ = listener.accept()
        held.append(conn)


def backlog():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(0)
    port = listener.getsockname()[1]
    fillers = []
    for _ in range(8):
        s = socket.socket()
        s.setblocking(False)
        try:
            s.connect(("127.0.0.1", port))
        except BlockingIOError:
            pass
        fillers.append(s)
    time.sleep(0.2)
    print(port, flush=True)
    while True:
        time.sleep(60)


if mode == "store":
    store(sys.argv[2])
elif mode == "greet554":
    greet554(sys.argv[2])
elif mode == "silent":
    silent()
elif mode == "backlog":
    backlog()
