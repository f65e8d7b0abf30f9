#!/usr/bin/env bash
# Builds the libFuzzer targets (CMake preset "fuzz") and runs every target once over its seed corpus
# (fuzz/corpus/NAME/ for the executable NAME_fuzz), without mutating anything. Fails when an input
# crashes, leaks, hangs or trips a sanitizer. Quick enough for CI.
#
# Usage: scripts/fuzz_replay.sh [NAME...]      (default: every *_fuzz target)
# Environment: FUZZ_BUILD_DIR (default build/fuzz), FUZZ_JOBS (build jobs, default 4).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build/fuzz}
cd "$root"
cmake --preset fuzz -B "$build" -DPP_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build" --target fuzz_all -j "${FUZZ_JOBS:-4}"

if [ $# -gt 0 ]; then
  names=("$@")
else
  names=()
  for bin in "$build"/fuzz/*_fuzz; do [ -x "$bin" ] && names+=("$(basename "$bin" _fuzz)"); done
fi
[ ${#names[@]} -gt 0 ] || { echo "fuzz_replay: no fuzz targets were built" >&2; exit 1; }

empty=$(mktemp -d)
trap 'rm -rf "$empty"' EXIT
: >"$empty/empty"
failed=0
for name in "${names[@]}"; do
  bin="$build/fuzz/${name}_fuzz"
  [ -x "$bin" ] || { echo "fuzz_replay: $name: no executable $bin" >&2; failed=1; continue; }
  corpus="$root/fuzz/corpus/$name"
  mapfile -t inputs < <(find "$corpus" -type f 2>/dev/null | sort)
  if [ ${#inputs[@]} -eq 0 ]; then
    echo "fuzz_replay: $name: no seed corpus in fuzz/corpus/$name; running the empty input only"
    inputs=("$empty/empty")
  fi
  log="$build/fuzz/${name}_replay.log"
  start=$SECONDS
  # Files given one by one are executed once each; a crash stops the target with a non-zero status.
  if "$bin" -timeout=10 -rss_limit_mb=2048 "${inputs[@]}" >"$log" 2>&1; then
    echo "fuzz_replay: $name: ${#inputs[@]} inputs passed ($((SECONDS - start)) s)"
  else
    echo "fuzz_replay: $name: FAILED (log: $log)" >&2
    grep -E "^Running: |ERROR: |SUMMARY: |runtime error|invariant broken" "$log" | tail -n 8 >&2 || tail -n 20 "$log" >&2
    failed=1
  fi
done
exit $failed
