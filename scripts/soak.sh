#!/usr/bin/env bash
# Soak: N levels in one process of `piggyback --headless --autoplay`, on a fresh data folder.
# Checks that the coins are exact (the final balance, on screen and in the save, is the sum of
# every payout of the trace rounded as the game rounds it, half to even), that memory stays flat
# (the resident size of the last quarter of the run exceeds that of the second quarter by no more
# than 5% or 4 MiB), and that no error line was logged.
#
# Usage: scripts/soak.sh [LEVELS]   (default 5000; CI runs 200)
# Environment: PP_BUILD_DIR (default build/dev, built if the programs are missing), SOAK_SEED (7).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
levels=${1:-5000}
case $levels in '' | *[!0-9]*) echo "usage: $0 [LEVELS]" >&2; exit 2 ;; esac
build=${PP_BUILD_DIR:-$root/build/dev}
game=$build/piggyback
dump=$build/tests/prefs_dump
if [ ! -x "$game" ] || [ ! -x "$dump" ]; then
  (cd "$root" && cmake --preset dev >/dev/null && cmake --build --preset dev -j "$(nproc)" >/dev/null)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

start_ns=$(date +%s%N)
# A level takes about 40 s of game time: give the run room for every level and some deaths.
"$game" --headless --autoplay --levels "$levels" --frames $((levels * 6000)) --seed "${SOAK_SEED:-7}" \
  --data-dir "$work/data" --assets "$build/assets" --trace "$work/trace.jsonl" >"$work/summary.txt" 2>"$work/stderr.txt" &
pid=$!
samples=()
while kill -0 "$pid" 2>/dev/null; do
  rss=$(sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$pid/status" 2>/dev/null || true)
  [ -n "$rss" ] && samples+=("$rss")
  sleep 0.1
done
status=0
wait "$pid" || status=$?
elapsed_ms=$((($(date +%s%N) - start_ns) / 1000000))

failed=0
fail() { echo "soak: FAILED: $*" >&2; failed=1; }
[ "$status" -eq 0 ] || fail "the game exited with status $status"
passed=$(sed -n 's/^  levels passed *\([0-9]*\).*/\1/p' "$work/summary.txt")
[ "$passed" = "$levels" ] || fail "$passed of $levels levels passed"

shown=$(sed -n 's/^  coins *\([0-9-]*\).*/\1/p' "$work/summary.txt")
paid=$(grep '"ev":"payout"' "$work/trace.jsonl" | sed -n 's/.*"amount":\([-0-9.e+]*\).*/\1/p' |
  awk '{ s += sprintf("%.0f", $1) } END { printf "%d", s }')
stored=$(sed -n 's/.*coins=\([0-9-]*\).*/\1/p' <<<"$("$dump" "$work/data")")
[ "$shown" = "$paid" ] || fail "the balance is $shown coins, the payouts add up to $paid"
[ "$stored" = "$paid" ] || fail "the save holds $stored coins, the payouts add up to $paid"

errors=$(grep -c '^error: ' "$work/stderr.txt" || true)
[ "$errors" -eq 0 ] || { fail "$errors error lines"; grep '^error: ' "$work/stderr.txt" | head -n 5 >&2; }

n=${#samples[@]}
if [ "$n" -ge 8 ]; then
  q=$((n / 4))
  base=0 end=0
  for ((i = q; i < 2 * q; i++)); do [ "${samples[i]}" -gt "$base" ] && base=${samples[i]}; done
  for ((i = 3 * q; i < n; i++)); do [ "${samples[i]}" -gt "$end" ] && end=${samples[i]}; done
  growth=$((end - base))
  allowed=$((base / 20 > 4096 ? base / 20 : 4096))
  [ "$growth" -le "$allowed" ] || fail "memory grew from $base KiB to $end KiB"
  memory="resident $base KiB in the second quarter, $end KiB in the last ($n samples)"
else
  memory="too short a run to sample memory ($n samples)"
fi
echo "soak: $passed levels in $((elapsed_ms / 1000)) s, coins $shown (payouts $paid, saved $stored), $errors error lines, $memory"
exit $failed
