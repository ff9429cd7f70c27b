"""An SMTP server that answers normally up to one step of the dialogue and
then never finishes its reply, for the tests of the senders' deadlines.

  hostile_smtp_peer.py MODE STEP [--interval SECONDS] [--hang-up-after SECONDS]

MODE is how the reply at STEP goes on for ever:
  continuation  "250-" lines (with the step's code) as fast as the client reads
  drip          the same lines, one byte every --interval seconds (default
                0.5), so no single read waits long
  endless-line  the step's code, a space, then bytes without a line end
STEP is greeting, HELO, MAIL, RCPT, DATA or dot (the reply to the mail's
final dot). With --hang-up-after the peer closes each connection after that
many seconds (so a client without a deadline ends at last).

Prints its port on 127.0.0.1, then "ready"; serves each connection on a
thread of its own until the client hangs up.
"""
import argparse
import socket
import threading
import time

CODES = {"greeting": b"220", "HELO": b"250", "MAIL": b"250", "RCPT": b"250",
         "DATA": b"354", "dot": b"250"}


def misbehave(conn, mode, code, interval):
    if mode == "continuation":
        line = code + b"-and it goes on\r\n"
        while True:
            conn.sendall(line * 64)
    elif mode == "drip":
        line = code + b"-slowly\r\n"
        while True:
            for i in range(len(line)):
                conn.sendall(line[i:i + 1])
                time.sleep(interval)
    else:
        conn.sendall(code + b" ")
        while True:
            conn.sendall(b"x" * 4096)


def hang_up(conn):
    try:
        conn.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass


def serve(conn, args):
    if args.hang_up_after:
        threading.Timer(args.hang_up_after, hang_up, args=(conn,)).start()
    try:
        if args.step == "greeting":
            misbehave(conn, args.mode, CODES["greeting"], args.interval)
        conn.sendall(b"220 hostile peer\r\n")
        pending = b""
        in_data = False
        while True:
            chunk = conn.recv(4096)
            if not chunk:
                return
            pending += chunk
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                line = line.rstrip(b"\r")
                if in_data:
                    if line != b".":
                        continue
                    in_data = False
                    step = "dot"
                else:
                    step = line.split(b":")[0].split(b" ")[0].upper().decode("latin-1")
                if step == args.step:
                    misbehave(conn, args.mode, CODES[step], args.interval)
                if step == "DATA":
                    in_data = True
                    conn.sendall(b"354 go ahead\r\n")
                elif step == "QUIT":
                    conn.sendall(b"221 bye\r\n")
                    return
                else:
                    conn.sendall(b"250 ok\r\n")
    except OSError:
        pass
    finally:
        conn.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["continuation", "drip", "endless-line"])
    parser.add_argument("step", choices=list(CODES))
    parser.add_argument("--interval", type=float, default=0.5)
    parser.add_argument("--hang-up-after", type=float, default=0)
    args = parser.parse_args()
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print(listener.getsockname()[1], flush=True)
    print("ready", flush=True)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn, args), daemon=True).start()


main()
