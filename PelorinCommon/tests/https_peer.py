"""An HTTP or HTTPS server of files for the update tests.

    https_peer.py ROOT [CERT KEY]

Serves the files under ROOT on 127.0.0.1 at a free port, which it prints as
its first line; with a certificate and key it speaks TLS. Every request is
logged to ROOT/requests.log as its method and path. A request path named in
ROOT/behaviour.json (read at every request) behaves as told; a HEAD behaviour
and a GET behaviour join with "+" ("head-size:N+endless"):
  "silent"   accepts the request and never answers (GET only)
  "drop"     sends the headers and half the file, then closes the connection
  "gated"    sends half the file, waits until ROOT/gate exists (at most 20 s,
             else drops the connection), then the rest
  "get404"   answers HEAD normally but GET with 404
  "redirect:URL"  answers GET with 302 to URL
  "cut-close"   GET: no Content-Length nor chunking, half the file, then the
                connection closed without TLS close_notify
  "short-length"  GET: Content-Length of half the file, and that half
  "chunk-cut"   GET: chunked, half the file, closed without the last chunk
  "chunked"     GET: chunked, the whole file and the last chunk
  "head-size:N" HEAD: Content-Length N (any text); GET as usual
  "head-nolength" HEAD: no Content-Length
  "endless"     GET: chunked, a body that never ends
  "endless-length:N"  GET: Content-Length N and N bytes (an endless body for a large N)
  "drip:S"      GET: the file's Content-Length, then 300 bytes every S seconds
  "huge:N"      GET: N bytes of "[PELORIN]" CR LF and a version of nines, with
                their Content-Length ("huge-close:N": without a length, ended by a close)
"""
import http.server
import json
import os
import socket
import ssl
import sys
import time

ROOT = sys.argv[1]


def behaviour(path, head=False):
    """The path's HEAD behaviour (a "head-" one), else its GET behaviour."""
    try:
        with open(os.path.join(ROOT, "behaviour.json"), encoding="utf-8") as f:
            how = json.load(f).get(path)
    except (OSError, ValueError):
        return None
    for part in (how or "").split("+"):
        if part and part.startswith("head-") == head:
            return part
    return None


def log_request(method, path):
    with open(os.path.join(ROOT, "requests.log"), "a", encoding="utf-8") as f:
        f.write("%s %s\n" % (method, path))


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=ROOT, **kwargs)

    def log_message(self, *args):
        pass

    def do_GET(self):
        log_request("GET", self.path)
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
        elif how in ("cut-close", "short-length", "chunk-cut", "chunked"):
            self.framed(how)
        elif how and how.startswith("drip:"):
            self.drip(float(how[len("drip:"):]))
        elif how and how.startswith("huge"):
            self.huge(int(how.split(":")[1]), how.startswith("huge-close"))
        elif how and how.startswith("endless"):
            self.endless(int(how.split(":")[1]) if ":" in how else None)
        else:
            super().do_GET()

    def do_HEAD(self):
        log_request("HEAD", self.path)
        how = behaviour(self.path, head=True)
        if how and how.startswith("head-size:"):
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", how[len("head-size:"):])
            self.end_headers()
        elif how == "head-nolength":
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.end_headers()
        else:
            super().do_HEAD()

    def file_bytes(self):
        with open(self.translate_path(self.path), "rb") as f:
            return f.read()

    def close_without_notify(self):
        # A TCP close under the TLS session: no close_notify goes out.
        self.wfile.flush()
        self.connection.shutdown(socket.SHUT_RDWR)
        self.close_connection = True

    def framed(self, how):
        data = self.file_bytes()
        half = data[: len(data) // 2]
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if how == "short-length":
            self.send_header("Content-Length", str(len(half)))
        elif how in ("chunk-cut", "chunked"):
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Connection", "close")
        self.end_headers()
        if how == "short-length":
            self.wfile.write(half)
        elif how in ("chunk-cut", "chunked"):
            body = half if how == "chunk-cut" else data
            for i in range(0, len(body), 4096):
                piece = body[i : i + 4096]
                self.wfile.write(b"%x\r\n" % len(piece) + piece + b"\r\n")
            if how == "chunked":
                self.wfile.write(b"0\r\n\r\n")
            else:
                self.close_without_notify()
        else:
            self.wfile.write(half)
            self.close_without_notify()

    def drip(self, seconds):
        data = self.file_bytes()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        try:
            for i in range(0, len(data), 300):
                self.wfile.write(data[i : i + 300])
                self.wfile.flush()
                time.sleep(seconds)
        except OSError:
            pass  # the client gave up
        self.close_connection = True

    def huge(self, size, close):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if close:
            self.send_header("Connection", "close")
        else:
            self.send_header("Content-Length", str(size))
        self.end_headers()
        block = b"9" * 65536
        sent = 0
        try:
            self.wfile.write(b"[PELORIN]\r\n")
            sent = 11
            while sent < size:
                piece = block[: min(len(block), size - sent)]
                self.wfile.write(piece)
                sent += len(piece)
        except OSError:
            pass  # the client gave up
        self.close_connection = True

    def endless(self, length):
        """Sends 64 KiB blocks until `length` bytes, or for ever, or until the client leaves."""
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if length is None:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(length))
        self.end_headers()
        block = os.urandom(65536)
        frame = b"%x\r\n" % len(block) + block + b"\r\n"
        sent = 0
        try:
            while length is None or sent < length:
                if length is None:
                    self.wfile.write(frame)
                else:
                    self.wfile.write(block[: min(len(block), length - sent)])
                sent += len(block)
        except OSError:
            pass  # the client gave up
        self.close_connection = True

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
