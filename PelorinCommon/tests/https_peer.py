"""An HTTP or HTTPS server of files for the update tests.

    https_peer.py ROOT [CERT KEY]

Serves the files under ROOT on 127.0.0.1 at a free port, which it prints as
its first line; with a certificate and key it speaks TLS. A request path
named in ROOT/behaviour.json (read at every request) behaves as told:
  "silent"   accepts the request and never answers (GET only)
  "drop"     sends the headers and half the file, then closes the connection
  "gated"    sends half the file, waits until ROOT/gate exists (at most 20 s,
             else drops the connection), then the rest
  "get404"   answers HEAD normally but GET with 404
  "redirect:URL"  answers GET with 302 to URL
"""
import http.server
import json
import os
import ssl
import sys
import time

ROOT = sys.argv[1]


def behaviour(path):
    try:
        with open(os.path.join(ROOT, "behaviour.json"), encoding="utf-8") as f:
            return json.load(f).get(path)
    except (OSError, ValueError):
        return None


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=ROOT, **kwargs)

    def log_message(self, *args):
        pass

    def do_GET(self):
        how = behaviour(self.path)
        if how == "silent":
            time.sleep(60)
            self.close_connection = True
        elif how == "get404":
            self.send_error(404)
        elif how and how.startswith("redirect:"):
            self.send_response(302)
            self.send_header("Location", how[len("redirect:"):])
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif how in ("drop", "gated"):
            self.partial(how)
        else:
            super().do_GET()

    def partial(self, how):
        path = self.translate_path(self.path)
        with open(path, "rb") as f:
            data = f.read()
        half = len(data) // 2
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data[:half])
        self.wfile.flush()
        if how == "drop":
            self.close_connection = True
            return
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
    tls = None

    def finish_request(self, request, client_address):
        # The TLS handshake runs in the connection's own thread, so a slow or
        # silent client never holds up the accepting one.
        if self.tls:
            request.settimeout(30)
            request = self.tls.wrap_socket(request, server_side=True)
            request.settimeout(None)
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        pass  # a client that refuses our certificate is expected in tests


server = Server(("127.0.0.1", 0), Handler)
if len(sys.argv) >= 4:
    server.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    server.tls.load_cert_chain(sys.argv[2], sys.argv[3])
print(server.server_address[1], flush=True)
server.serve_forever()
