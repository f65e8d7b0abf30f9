#!/usr/bin/env bash
# Builds and runs the whole test suite in the developer build and in the sanitizer build
# (address + undefined + float-cast-overflow), runs the short crash campaign and soak, replays the
# fuzz corpora, runs the render checks under Xvfb, renders the short gallery, and plays the browser
# build in Chromium (scripts/web_test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
pp_install $PP_PACKAGES_BUILD $PP_PACKAGES_DISPLAY $PP_PACKAGES_CHECK $PP_PACKAGES_WEB $PP_PACKAGES_BROWSER
jobs=$(nproc)
status=0
summary=()
# The build compiles through ccache (see CMakeLists.txt): its cache lives in the user's cache folder
# (~/.cache/ccache), so a second run recompiles only what changed.
ccache_before=$(ccache --print-stats 2>/dev/null | awk -F'\t' '$1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" {h += $2} $1 == "cache_miss" {m += $2} END {print h + 0, m + 0}')

run_suite() {  # preset
  local preset=$1
  echo "== configure and build: $preset"
  # CI's builds fail on any compiler warning.
  cmake --preset "$preset" -DPP_WARNINGS_AS_ERRORS=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== tests: $preset"
  local log
  log=$(mktemp)
  if SDL_AUDIODRIVER=dummy ctest --preset "$preset" -j "$jobs" --timeout 600 2>&1 | tee "$log"; then :; else status=1; fi
  summary+=("$preset: $(grep -E 'tests passed|tests failed' "$log" | tail -1)")
  rm -f "$log"
}

run_suite dev

# The short modes of the long campaigns, on the developer build: a few hundred SIGKILLs of the
# game and simulated power cuts, and 200 levels in one process.
echo "== crash campaign (short)"
if bash scripts/crash_campaign.sh --short; then summary+=("crash campaign: passed"); else summary+=("crash campaign: FAILED"); status=1; fi
echo "== soak (200 levels)"
if bash scripts/soak.sh 200; then summary+=("soak: passed"); else summary+=("soak: FAILED"); status=1; fi

run_suite asan

if [ -x scripts/fuzz_replay.sh ] && command -v clang++ >/dev/null; then
  echo "== fuzz corpora replay (address + undefined sanitizers)"
  if bash scripts/fuzz_replay.sh; then summary+=("fuzz replay: passed"); else summary+=("fuzz replay: FAILED"); status=1; fi
fi

# The gallery script at one phone shape, so it keeps working (the render checks already look at
# every moment on every shape; the full gallery is for review).
echo "== gallery, short"
if bash scripts/gallery.sh --short build/dev/gallery; then summary+=("gallery (short): passed"); else summary+=("gallery (short): FAILED"); status=1; fi

echo "== browser build in Chromium"
if bash scripts/web_test.sh build/dev; then summary+=("browser: passed"); else summary+=("browser: FAILED"); status=1; fi

if command -v ccache >/dev/null; then
  read -r h0 m0 <<<"$ccache_before"
  read -r h1 m1 < <(ccache --print-stats | awk -F'\t' '$1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" {h += $2} $1 == "cache_miss" {m += $2} END {print h + 0, m + 0}')
  summary+=("ccache: $((h1 - h0)) compiles from the cache, $((m1 - m0)) compiled")
fi

echo
echo "== summary"
printf '  %s\n' "${summary[@]}"
exit $status
