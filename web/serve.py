"""Serves the browser build's folder on 127.0.0.1 only, as a web host would: the gzip copy of a
file (NAME.gz beside NAME) goes to browsers that accept gzip, with the right content types.

usage: serve.py FOLDER [--port N] [--port-file FILE]

Port 0 (the default) takes a free port, as does a port that is taken. The address is printed once the server listens, and
written to --port-file when given (scripts wait for that file). Stops on SIGTERM or Ctrl-C.
"""
import argparse
import functools
import http.server
import os
import signal
import sys

TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".data": "application/octet-stream",
    ".json": "application/json",
    ".html": "text/html; charset=utf-8",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        gz = path + ".gz"
        accepts = "gzip" in self.headers.get("Accept-Encoding", "")
        if not os.path.isfile(path):
            self.send_error(404, "not found")
            return None
        use_gz = accepts and os.path.isfile(gz) and os.path.getmtime(gz) >= os.path.getmtime(path)
        chosen = gz if use_gz else path
        try:
            f = open(chosen, "rb")
        except OSError:
            self.send_error(404, "not found")
            return None
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(path)[1], "application/octet-stream"))
        if use_gz:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        return f

    def log_message(self, fmt, *args):
        if os.environ.get("PP_SERVE_LOG"):
            super().log_message(fmt, *args)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--port-file")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.folder, "index.html")):
        print(f"serve: {args.folder} has no index.html (build the web version first)", file=sys.stderr)
        return 1
    handler = functools.partial(Handler, directory=args.folder)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    except OSError as e:
        if args.port == 0:
            print(f"serve: cannot listen on 127.0.0.1: {e.strerror}", file=sys.stderr)
            return 1
        print(f"serve: port {args.port} is taken ({e.strerror}); taking a free one", file=sys.stderr)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    address = f"http://127.0.0.1:{server.server_address[1]}/"
    if args.port_file:
        with open(args.port_file + ".tmp", "w") as f:
            f.write(f"{server.server_address[1]}\n")
        os.replace(args.port_file + ".tmp", args.port_file)
    print(f"Serving {args.folder} at {address}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
