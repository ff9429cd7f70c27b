"""An SMTP server that ends a line at every LF, with or without CR before it,
as servers that accept bare LF do. A client that lets a bare-LF "." line or a
line break inside a command reach it gets its text read as extra commands,
which this server records and answers like any other.

  lax_smtp_peer.py DIR [--close-after-data]

Prints its port on 127.0.0.1, then "ready". For the N-th connection it writes
  DIR/N.wire      every byte received
  DIR/N.commands  each command line it acted on, one per line
  DIR/N.data      the content of each accepted mail, dots unstuffed, line
                  ends as received
  DIR/N.done      once the connection has ended
With --close-after-data it closes the connection right after accepting a
mail, without waiting for QUIT.
"""
import os
import socket
import sys

out_dir = sys.argv[1]
close_after_data = "--close-after-data" in sys.argv[2:]


def serve(conn, number):
    def path(kind):
        return os.path.join(out_dir, "%d.%s" % (number, kind))

    wire = open(path("wire"), "wb")
    commands = open(path("commands"), "wb")
    data = open(path("data"), "wb")
    pending = b""
    in_data = False
    content = b""
    conn.sendall(b"220 lax peer\r\n")
    try:
        while True:
            chunk = conn.recv(4096)
            if not chunk:
                return
            wire.write(chunk)
            wire.flush()
            pending += chunk
            while b"\n" in pending:
                raw, pending = pending.split(b"\n", 1)
                raw += b"\n"
                line = raw.rstrip(b"\r\n")
                if in_data:
                    if line == b".":
                        in_data = False
                        data.write(content)
                        data.flush()
                        conn.sendall(b"250 accepted\r\n")
                        if close_after_data:
                            return
                        continue
                    content += raw[1:] if raw.startswith(b".") else raw
                    continue
                commands.write(line + b"\n")
                commands.flush()
                verb = line.split(b":")[0].split(b" ")[0].upper()
                if verb in (b"HELO", b"EHLO", b"MAIL", b"RCPT", b"RSET", b"NOOP"):
                    conn.sendall(b"250 ok\r\n")
                elif verb == b"DATA":
                    in_data = True
                    content = b""
                    conn.sendall(b"354 go ahead\r\n")
                elif verb == b"QUIT":
                    conn.sendall(b"221 bye\r\n")
                    return
                else:
                    conn.sendall(b"500 unknown command\r\n")
    except OSError:
        pass
    finally:
        for f in (wire, commands, data):
            f.close()
        conn.close()
        open(path("done"), "wb").close()


def main():
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(5)
    print(listener.getsockname()[1], flush=True)
    print("ready", flush=True)
    number = 0
    while True:
        conn, _ = listener.accept()
        number += 1
        serve(conn, number)


main()
