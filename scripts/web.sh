#!/usr/bin/env bash
# Builds the browser version (WebAssembly + WebGL 2) and serves it on 127.0.0.1; prints the
# address to open. The first run also builds the platform libraries for WebAssembly from
# Debian's source packages (a few minutes; kept in the user's cache folder).
#
# Usage: bash scripts/web.sh [--port N] [--build-only]
#   --port N      serve on port N (default 8000; a free port when that one is taken)
#   --build-only  build into build/web/www and stop
set -euo pipefail
cd "$(dirname "$0")/.."
port=8000
serve=1
while [ $# -gt 0 ]; do
  case $1 in
    --port) port=${2:?--port needs a number}; shift 2 ;;
    --build-only) serve=0; shift ;;
    *) echo "usage: $0 [--port N] [--build-only]" >&2; exit 2 ;;
  esac
done
case $port in '' | *[!0-9]*) echo "web: --port needs a number, not \"$port\"" >&2; exit 2 ;; esac
. scripts/deps.sh
pp_install $PP_PACKAGES_BUILD $PP_PACKAGES_WEB
prefix=$(bash scripts/web_prefix.sh | tail -n 1)
export NODE_PATH=/usr/share/nodejs
cmake --preset web -DPP_WASM_PREFIX="$prefix" >/dev/null
cmake --build --preset web
www=build/web/www
echo "== sizes (bytes, raw and gzip)"
for f in piggyback.wasm piggyback.data piggyback.js; do
  printf '  %-16s %9d %9d\n' "$f" "$(stat -c %s "$www/$f")" "$(stat -c %s "$www/$f.gz")"
done
[ "$serve" = 1 ] || exit 0
echo "== open the address below in a browser; Ctrl-C stops"
exec /usr/bin/python3 web/serve.py "$www" --port "$port"
