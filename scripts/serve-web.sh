#!/bin/sh
# sh scripts/serve-web.sh OUT_DIR [PORT]: serves a site made by
# gridhost --pack web (or scripts/package-web.sh) on http://127.0.0.1:PORT/ (8000 unless given; 0
# picks a free port), with the cross-origin isolation headers without which
# the page cannot share memory with the program's thread. A local test
# server, but a tidy one: no folder listings, no guessing of content types,
# no word on what it runs on, nothing outside OUT_DIR (a link out of it is
# not followed), and a plain 400 for a path no file can have.
set -eu
cd "$1"
exec python3 -u -c '
import http.server, os, sys
class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}
    def version_string(self):
        return "serve-web"
    def list_directory(self, path):
        self.send_error(404)
        return None
    def send_head(self):
        path = self.translate_path(self.path)
        if "\0" in path:
            self.send_error(400)
            return None
        site = os.path.realpath(self.directory)
        real = os.path.realpath(path)
        if real != site and not real.startswith(site + os.sep):
            self.send_error(404)
            return None
        return super().send_head()
    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("X-Content-Type-Options", "nosniff")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()
server = http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler)
print(f"serve-web: http://127.0.0.1:{server.server_port}/", flush=True)
server.serve_forever()
' "${2:-8000}"
