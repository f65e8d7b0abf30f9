#!/usr/bin/env bash
# Long fuzzing session: builds the libFuzzer targets (CMake preset "fuzz") and runs each target for
# SECONDS (default 3600) from its seed corpus with its dictionary (fuzz/dict/NAME.dict), then prints
# executions per second, coverage and findings. Each finding (crash, leak, timeout, out-of-memory) is
# copied into fuzz/corpus/NAME/ as a regression input, so scripts/fuzz_replay.sh keeps checking it
# once it is fixed. Inputs the fuzzer found interesting are kept in the build folder for the next run.
#
# Usage: scripts/fuzz_long.sh [SECONDS] [NAME...]   (default: every *_fuzz target, one after another)
# Environment: FUZZ_BUILD_DIR (default build/fuzz), FUZZ_JOBS (build jobs, default 4).
# Exit status 1 when there was any finding.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build/fuzz}
seconds=${1:-3600}
[ $# -gt 0 ] && shift
case $seconds in '' | *[!0-9]*) echo "usage: $0 [SECONDS] [NAME...]" >&2; exit 2 ;; esac
cd "$root"
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" --target fuzz_all -j "${FUZZ_JOBS:-4}"

if [ $# -gt 0 ]; then
  names=("$@")
else
  names=()
  for bin in "$build"/fuzz/*_fuzz; do [ -x "$bin" ] && names+=("$(basename "$bin" _fuzz)"); done
fi

total_findings=0
printf '%-16s %10s %8s %8s %8s %9s\n' target exec/s cov ft corpus findings
for name in "${names[@]}"; do
  bin="$build/fuzz/${name}_fuzz"
  [ -x "$bin" ] || { echo "fuzz_long: $name: no executable $bin" >&2; continue; }
  seeds="$root/fuzz/corpus/$name"
  work="$build/fuzz-work/$name"
  # Findings of earlier runs were copied into the seeds already.
  rm -rf "$work/findings"
  mkdir -p "$work/corpus" "$work/findings" "$seeds"
  args=(-max_total_time="$seconds" -print_final_stats=1 -timeout=5 -rss_limit_mb=2048
        -artifact_prefix="$work/findings/")
  [ -f "$root/fuzz/dict/$name.dict" ] && args+=(-dict="$root/fuzz/dict/$name.dict")
  log="$work/fuzz.log"
  # New interesting inputs go into the first folder (the work corpus); the seeds are only read.
  "$bin" "${args[@]}" "$work/corpus" "$seeds" >"$log" 2>&1 || true

  execs=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -n 1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")
  findings=0
  while IFS= read -r f; do
    [ -n "$f" ] || continue
    cp "$f" "$seeds/regress-$(basename "$f")"
    echo "fuzz_long: $name: finding $(basename "$f") copied to fuzz/corpus/$name/regress-$(basename "$f")"
    findings=$((findings + 1))
  done < <(find "$work/findings" -type f | sort)
  printf '%-16s %10s %8s %8s %8s %9s\n' "$name" "${execs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$findings"
  if [ "$findings" -gt 0 ]; then
    grep -E "ERROR: |SUMMARY: |runtime error|invariant broken" "$log" | head -n 5 >&2 || true
  fi
  total_findings=$((total_findings + findings))
done
[ "$total_findings" -eq 0 ] || { echo "fuzz_long: $total_findings finding(s); fix them and keep the regression inputs" >&2; exit 1; }
