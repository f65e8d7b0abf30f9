#!/usr/bin/env bash
# The browser test: builds the browser version, serves it on 127.0.0.1 and plays it in Debian's
# chromium through puppeteer-core (web/test/browser_test.js): the page loads, the menu is drawn,
# a touch drag aims, a release throws, the built-in player passes a level with the native build's
# trace, a reload and a browser restart resume the save. It also compares the wasm build's
# headless traces under Node with the native build's.
#
# Usage: bash scripts/web_test.sh [NATIVE_BUILD_DIR]   (default build/dev; its piggyback is built)
# puppeteer-core comes from the npm registry into ${XDG_CACHE_HOME:-~/.cache}/piggyback-payday/node-*
# (no browser download: Debian's chromium is used). Screenshots and figures: build/web/browser-test/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
native_dir=${1:-build/dev}
. scripts/deps.sh
pp_install $PP_PACKAGES_BUILD $PP_PACKAGES_WEB $PP_PACKAGES_BROWSER
pp_install_node

t0=$SECONDS
bash scripts/web.sh --build-only
t_build=$((SECONDS - t0))

if [ ! -f "$native_dir/CMakeCache.txt" ]; then cmake --preset dev -B "$native_dir" >/dev/null; fi
cmake --build "$native_dir" --target piggyback

# puppeteer-core, pinned by the lock file, installed once per lock file.
lock_hash=$(cat web/test/package.json web/test/package-lock.json | sha256sum | cut -c1-12)
node_dir=${XDG_CACHE_HOME:-$HOME/.cache}/piggyback-payday/node-$lock_hash
if [ ! -f "$node_dir/.complete" ]; then
  rm -rf "$node_dir"
  mkdir -p "$node_dir"
  cp web/test/package.json web/test/package-lock.json "$node_dir/"
  (cd "$node_dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error) || { rm -rf "$node_dir"; exit 1; }
  touch "$node_dir/.complete"
fi

out=$root/build/web/browser-test
rm -rf "$out"
mkdir -p "$out"
port_file=$out/port
/usr/bin/python3 web/serve.py build/web/www --port 0 --port-file "$port_file" >"$out/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do [ -s "$port_file" ] && break; sleep 0.1; done
[ -s "$port_file" ] || { echo "web_test: the server did not start:"; cat "$out/server.log"; exit 1; }

echo "== browser test (web build took ${t_build} s)"
NODE_PATH=/usr/share/nodejs PP_WEB_URL="http://127.0.0.1:$(cat "$port_file")/" PP_WEB_WWW="$root/build/web/www" \
  PP_NATIVE_BIN="$root/$native_dir/piggyback" PP_NATIVE_ASSETS="$root/$native_dir/assets" PP_WEB_OUT="$out" \
  PP_NODE_MODULES="$node_dir" node web/test/browser_test.js
