#!/usr/bin/env bash
# Renders the real game at the screen shapes players have, at every moment they meet (menu,
# settings, aim, flight, landing, a release with no target, drain, debug panel, warning, money
# loss, death, game over, finish, climb, payout, level passed), under Xvfb with software GL.
# Writes one folder of single frames and one contact sheet per shape, for review:
#   OUT/<W>x<H>/NN_<moment>.png    OUT/sheet_<W>x<H>.png
#
# Usage: scripts/gallery.sh [--short] [OUT]     (OUT defaults to build/gallery)
#   --short   one phone shape only (540x960): the quick check CI runs
# Environment: GALLERY_BUILD_DIR (default build/dev), GALLERY_SHAPES (e.g. "540x960 900x600"),
# GALLERY_RENDER_SCALE (the 3D scene's fraction of the window, 0.25 to 1; default 1).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
short=0
if [ "${1:-}" = "--short" ]; then short=1; shift; fi
out=${1:-$root/build/gallery}
build=${GALLERY_BUILD_DIR:-$root/build/dev}
. scripts/deps.sh
pp_install $PP_PACKAGES_BUILD $PP_PACKAGES_DISPLAY

# Built (and brought up to date) here, so the frames show the sources as they are.
[ -f "$build/CMakeCache.txt" ] || cmake --preset dev -B "$build" >/dev/null
cmake --build "$build" --target render_tests -j "$(nproc)" >/dev/null
# Phones from 9:16 to 9:21, a 3:4 tablet, and a landscape desktop window.
shapes=${GALLERY_SHAPES:-"540x960 1080x1920 768x1024 1080x2520 900x600"}
[ $short -eq 1 ] && shapes="540x960"
mkdir -p "$out"
failed=0
for shape in $shapes; do
  # The X screen must hold the whole window.
  if ! SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 2000x2600x24" "$build/tests/render/render_tests" --gallery "$out" "$shape" "${GALLERY_RENDER_SCALE:-1}"; then
    echo "gallery: $shape failed" >&2
    failed=1
  fi
done
echo "gallery: contact sheets in $out (sheet_<shape>.png); look at each one"
exit $failed
