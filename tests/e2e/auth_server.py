#!/usr/bin/env python3
"""A small HTTP server on loopback that asks for credentials: /basic/... with a Basic challenge,
/digest/... with a Digest one (RFC 7616, MD5, qop=auth), both for the user and password given.
The right credentials get a page titled "Inside PATH" (a download gets a text file); without them,
401 with a page titled "Sign in needed". Each request's line goes to the log with how it was
authorised ("none", "basic", "digest" or "wrong"), never the credentials themselves.

Usage: auth_server.py --port-file FILE --log FILE --user USER --password PASSWORD
"""
import argparse
import base64
import hashlib
import http.server
import os
import secrets

REALM = "intranet"


def parse_digest(header):
    fields = {}
    for part in header[len("Digest "):].split(","):
        if "=" in part:
            key, value = part.strip().split("=", 1)
            fields[key] = value.strip('"')
    return fields


def md5(text):
    return hashlib.md5(text.encode()).hexdigest()


class Handler(http.server.BaseHTTPRequestHandler):
    def how_authorised(self):
        header = self.headers.get("Authorization", "")
        if not header:
            return "none"
        kind = "/digest/" if self.path.startswith("/digest/") else "/basic/"
        if kind == "/basic/" and header.startswith("Basic "):
            given = base64.b64decode(header[6:]).decode(errors="replace")
            return "basic" if given == f"{self.server.user}:{self.server.password}" else "wrong"
        if kind == "/digest/" and header.startswith("Digest "):
            f = parse_digest(header)
            ha1 = md5(f"{f.get('username')}:{REALM}:{self.server.password}")
            ha2 = md5(f"{self.command}:{f.get('uri')}")
            want = md5(f"{ha1}:{f.get('nonce')}:{f.get('nc')}:{f.get('cnonce')}:auth:{ha2}")
            ok = (f.get("username") == self.server.user and f.get("response") == want
                  and f.get("nonce") in self.server.nonces)
            return "digest" if ok else "wrong"
        return "wrong"

    def do_GET(self):
        authorised = self.how_authorised()
        with open(self.server.log, "a") as log:
            log.write(f"{self.command} {self.path} {authorised}\n")
        wanted = "digest" if self.path.startswith("/digest/") else "basic"
        if authorised == wanted:
            if self.path.endswith(".txt"):
                body, kind = b"inside the report\n", "text/plain"
            else:
                body = f"<!DOCTYPE html><title>Inside {self.path}</title><p>inside".encode()
                kind = "text/html"
            self.send_response(200)
            self.send_header("Content-Type", kind)
        else:
            body = b"<!DOCTYPE html><title>Sign in needed</title><p>401"
            self.send_response(401)
            self.send_header("Content-Type", "text/html")
            if wanted == "basic":
                self.send_header("WWW-Authenticate", f'Basic realm="{REALM}"')
            else:
                nonce = secrets.token_hex(16)
                self.server.nonces.add(nonce)
                self.send_header("WWW-Authenticate",
                                 f'Digest realm="{REALM}", qop="auth", algorithm=MD5, nonce="{nonce}"')
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def main():
    parser = argparse.ArgumentParser()
    for name in ("--port-file", "--log", "--user", "--password"):
        parser.add_argument(name, required=True)
    options = parser.parse_args()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.user, server.password, server.log = options.user, options.password, options.log
    server.nonces = set()
    temporary = options.port_file + ".tmp"
    with open(temporary, "w") as out:
        out.write(f"{server.server_address[1]}\n")
    os.rename(temporary, options.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
