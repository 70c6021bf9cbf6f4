#!/usr/bin/env python3
"""Serves the web build of Busline on this machine.

    python3 web/serve.py [--dir build-web/www] [--port 8080] [--host 127.0.0.1]

Prints the address as one line, "Busline: http://127.0.0.1:PORT/" (with --port 0 the
system picks a free port, which is how the browser tests start it), then the size of
what a player downloads, plain and gzipped.

Browsers compile WebAssembly while it streams only when it comes as application/wasm,
and install the app only with a manifest typed as one, so the types are set here rather
than left to the platform's guesses. Files go out gzipped to clients that accept it.
Every answer says no-cache: the service worker keeps the game for offline play, and
it must see a new sw.js (a new build) as soon as there is one.
"""
import argparse
import email.utils
import gzip
import http.server
import os
import sys
import threading
import urllib.parse

MIME_TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
    ".jpg": "image/jpeg",
    ".svg": "image/svg+xml",
    ".ico": "image/x-icon",
    ".css": "text/css; charset=utf-8",
    ".txt": "text/plain; charset=utf-8",
    ".map": "application/json",
}
# Already-compressed formats gain nothing from gzip.
COMPRESSIBLE = {".html", ".js", ".mjs", ".wasm", ".data", ".json", ".webmanifest", ".svg", ".css", ".txt", ".map"}


class GzipCache:
    """Gzipped bodies by file, made once per version of the file (size and mtime)."""

    def __init__(self):
        self._lock = threading.Lock()
        self._bodies = {}

    def get(self, path, stat):
        key = (path, stat.st_size, stat.st_mtime_ns)
        with self._lock:
            body = self._bodies.get(path)
            if body and body[0] == key:
                return body[1]
        with open(path, "rb") as f:
            data = gzip.compress(f.read(), compresslevel=6, mtime=0)
        with self._lock:
            self._bodies[path] = (key, data)
        return data


def Extension(path):
    return os.path.splitext(path)[1].lower()


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "BuslineServe/1"
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        self._serve(body=True)

    def do_HEAD(self):
        self._serve(body=False)

    def _file(self):
        """The file a request names inside the served folder, or None."""
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        root = self.server.root
        full = os.path.realpath(os.path.join(root, path.lstrip("/")))
        if full != root and not full.startswith(root + os.sep):
            return None
        if os.path.isdir(full):
            full = os.path.join(full, "index.html")
        return full if os.path.isfile(full) else None

    def _serve(self, body):
        full = self._file()
        if full is None:
            self._send_plain(404, "Not found\n", body)
            return
        stat = os.stat(full)
        ext = Extension(full)
        etag = '"%x-%x"' % (stat.st_size, stat.st_mtime_ns)
        gzipped = ext in COMPRESSIBLE and "gzip" in self.headers.get("Accept-Encoding", "")
        if gzipped:
            etag = etag[:-1] + '-gz"'
        if self.headers.get("If-None-Match") == etag:
            self.send_response(304)
            self.send_header("ETag", etag)
            self.send_header("Cache-Control", "no-cache")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if gzipped:
            data = self.server.gzip.get(full, stat)
        else:
            with open(full, "rb") as f:
                data = f.read()
        self.send_response(200)
        self.send_header("Content-Type", MIME_TYPES.get(ext, "application/octet-stream"))
        self.send_header("Content-Length", str(len(data)))
        if gzipped:
            self.send_header("Content-Encoding", "gzip")
        if ext in COMPRESSIBLE:
            self.send_header("Vary", "Accept-Encoding")
        self.send_header("ETag", etag)
        self.send_header("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True))
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        self.end_headers()
        if body:
            self.wfile.write(data)

    def _send_plain(self, code, text, body):
        data = text.encode()
        self.send_response(code)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if body:
            self.wfile.write(data)

    def log_message(self, fmt, *args):
        if self.server.verbose:
            sys.stderr.write("%s %s\n" % (self.address_string(), fmt % args))


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, root, verbose):
        self.root = os.path.realpath(root)
        self.verbose = verbose
        self.gzip = GzipCache()
        super().__init__(address, Handler)

    def handle_error(self, request, client_address):
        # A browser closing a connection mid-download is normal, not worth a trace.
        exc = sys.exc_info()[1]
        if isinstance(exc, (BrokenPipeError, ConnectionResetError, ConnectionAbortedError)):
            return
        super().handle_error(request, client_address)


def DownloadSize(server):
    """Bytes of the served folder, plain and as a gzip-accepting browser receives them."""
    plain = packed = files = 0
    for folder, _, names in os.walk(server.root):
        for name in sorted(names):
            full = os.path.join(folder, name)
            stat = os.stat(full)
            files += 1
            plain += stat.st_size
            packed += len(server.gzip.get(full, stat)) if Extension(name) in COMPRESSIBLE else stat.st_size
    return files, plain, packed


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Serve the web build of Busline on this machine.")
    parser.add_argument("--dir", default=os.path.join(here, os.pardir, "build-web", "www"),
                        help="folder to serve (default: build-web/www of this checkout)")
    parser.add_argument("--port", type=int, default=8080, help="port (0: any free port; default 8080)")
    parser.add_argument("--host", default="127.0.0.1",
                        help="address to listen on (default 127.0.0.1; browsers allow service workers "
                             "and the profile lock only on localhost or https)")
    parser.add_argument("--verbose", action="store_true", help="log every request")
    args = parser.parse_args()

    if not os.path.isfile(os.path.join(args.dir, "index.html")):
        sys.exit("serve.py: %s has no index.html: build the web game first (make web)" % os.path.abspath(args.dir))
    if not 0 <= args.port <= 65535:
        sys.exit("serve.py: --port %d is not a port number (0-65535)" % args.port)
    try:
        server = Server((args.host, args.port), args.dir, args.verbose)
    except OSError as e:
        sys.exit("serve.py: cannot listen on %s:%d: %s" % (args.host, args.port, e.strerror))
    host, port = server.server_address[:2]
    shown = "[%s]" % host if ":" in host else host
    print("Busline: http://%s:%d/" % (shown, port), flush=True)

    def Report():
        files, plain, packed = DownloadSize(server)
        print("serving %s: %d files, %.1f MB, %.1f MB gzipped" %
              (server.root, files, plain / 1e6, packed / 1e6), flush=True)
    # Sizing gzips every file once; the same bodies then serve the first requests.
    threading.Thread(target=Report, daemon=True).start()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
