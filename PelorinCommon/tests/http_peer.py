"""A small HTTP server for the transfer tests.

Serves the files of the folder given as the first argument on 127.0.0.1 at a
free port, which it prints as its first line, plus a few routes:
  /redirect       302 to /page.txt
  /broken         promises 3,000,000 bytes, sends 1,000,000, then closes
  /gated/NAME     sends the first half of NAME, waits until the file "gate"
                  exists in the folder (at most 20 s, else it drops the
                  connection), then sends the rest
  /silent         accepts the request and never answers
  /flood          300,000,000 bytes with their Content-Length, as fast as
                  the client takes them
"""
import http.server
import os
import sys
import time

ROOT = sys.argv[1]


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=ROOT, **kwargs)

    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.path == "/redirect":
            self.send_response(302)
            self.send_header("Location", "/page.txt")
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif self.path == "/broken":
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", "3000000")
            self.end_headers()
            self.wfile.write(b"x" * 1000000)
            self.wfile.flush()
            self.close_connection = True
        elif self.path.startswith("/gated/"):
            self.gated(os.path.join(ROOT, self.path[len("/gated/"):]))
        elif self.path == "/flood":
            self.flood(300000000)
        elif self.path == "/silent":
            time.sleep(60)
            self.close_connection = True
        else:
            super().do_GET()

    def flood(self, size):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(size))
        self.end_headers()
        block = b"f" * 65536
        try:
            for sent in range(0, size, len(block)):
                self.wfile.write(block[: size - sent])
        except OSError:
            pass  # the client gave up
        self.close_connection = True

    def gated(self, path):
        with open(path, "rb") as f:
            data = f.read()
        half = len(data) // 2
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data[:half])
        self.wfile.flush()
        gate = os.path.join(ROOT, "gate")
        deadline = time.monotonic() + 20
        while not os.path.exists(gate):
            if time.monotonic() > deadline:
                self.close_connection = True
                return
            time.sleep(0.02)
        self.wfile.write(data[half:])
        self.wfile.flush()


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
