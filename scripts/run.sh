#!/usr/bin/env bash
# Builds and runs the game. With a display it opens the portrait window; without one it plays
# the real game headless with the built-in player and prints what happened.
# Extra arguments go to the game (for example: bash scripts/run.sh --levels 3 --seed 7).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
pp_install $PP_PACKAGES_BUILD
cmake --preset release >/dev/null
cmake --build --preset release --target piggyback
bin=build/release/piggyback
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && "$bin" --has-window 2>/dev/null; then
  exec "$bin" "$@"
fi
echo "== no display: playing headless with the built-in player"
exec "$bin" --headless --autoplay --levels 5 --data-dir "${PP_DATA_DIR:-build/release/data}" "$@"
