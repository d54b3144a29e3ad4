#!/usr/bin/env python3
"""An HTTP peer for the HTTP client's tests, on python's own http.server.

Prints "PORT <n>" once it listens on 127.0.0.1, then serves until killed:
- GET /files/<name>: the file <name> of --root, with its guessed Content-Type
  and Content-Disposition: attachment; filename="<name>";
- GET /status/<code>: that status with the JSON body {"status": <code>};
- any other GET, and every POST, PUT and DELETE: status 200 and a JSON object
  describing the request as python parsed it (method, path, query, headers,
  body as text).
With --cert and --key it serves HTTPS with that certificate (chain) and key,
and with --client-ca it asks for a client certificate issued by that CA.
"""

import argparse
import json
import mimetypes
import os
import ssl
import sys
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def send_body(self, status, content_type, body, extra=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        for name, value in extra:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def echo(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length else b""
        parsed = urllib.parse.urlsplit(self.path)
        description = {
            "method": self.command,
            "path": parsed.path,
            "query": urllib.parse.parse_qs(parsed.query, keep_blank_values=True),
            "rawQuery": parsed.query,
            "headers": {name.lower(): value for name, value in self.headers.items()},
            "body": body.decode("utf-8", "replace"),
        }
        self.send_body(200, "application/json", json.dumps(description).encode("utf-8"))

    def do_GET(self):
        path = urllib.parse.urlsplit(self.path).path
        if path.startswith("/files/"):
            name = os.path.basename(urllib.parse.unquote(path[len("/files/"):]))
            full = os.path.join(self.server.root, name)
            if not os.path.isfile(full):
                self.send_body(404, "application/json", b'{"error": "no such file"}')
                return
            with open(full, "rb") as handle:
                data = handle.read()
            content_type = mimetypes.guess_type(name)[0] or "application/octet-stream"
            self.send_body(200, content_type, data,
                           [("Content-Disposition", 'attachment; filename="%s"' % name)])
        elif path.startswith("/status/"):
            code = int(path[len("/status/"):])
            self.send_body(code, "application/json", json.dumps({"status": code}).encode("utf-8"))
        else:
            self.echo()

    do_POST = echo
    do_PUT = echo
    do_DELETE = echo


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=".")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--client-ca")
    arguments = parser.parse_args()

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.root = arguments.root
    if arguments.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(arguments.cert, arguments.key)
        if arguments.client_ca:
            context.verify_mode = ssl.CERT_REQUIRED
            context.load_verify_locations(arguments.client_ca)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
