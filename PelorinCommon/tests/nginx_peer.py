"""nginx serving the files of a folder over https, HTTP/2 offered, for the tests.

    nginx_peer.py ROOT CERT KEY

Picks a free port on 127.0.0.1, prints it as its first line and becomes nginx
in the foreground as one process (killing it stops the server). Its
configuration, logs and temporary files live in ROOT/.nginx.
"""
import os
import shutil
import socket
import sys

root, cert, key = (os.path.abspath(a) for a in sys.argv[1:4])
own = os.path.join(root, ".nginx")
os.makedirs(own, exist_ok=True)
probe = socket.socket()
probe.bind(("127.0.0.1", 0))
port = probe.getsockname()[1]
probe.close()
temps = "\n".join(
    "  %s_temp_path %s;" % (kind, os.path.join(own, kind))
    for kind in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi")
)
config = os.path.join(own, "nginx.conf")
with open(config, "w", encoding="utf-8") as f:
    f.write(
        f"""daemon off;
master_process off;
pid {own}/nginx.pid;
error_log {own}/error.log;
events {{}}
http {{
  access_log off;
{temps}
  server {{
    listen 127.0.0.1:{port} ssl http2;
    ssl_certificate {cert};
    ssl_certificate_key {key};
    root {root};
  }}
}}
"""
    )
print(port, flush=True)
nginx = shutil.which("nginx") or "/usr/sbin/nginx"
os.execv(nginx, [nginx, "-e", os.path.join(own, "error.log"), "-p", own, "-c", config])
