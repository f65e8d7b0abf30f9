#!/usr/bin/env bash
# Crash campaign against the real game: starts `piggyback --headless --autoplay` on one data
# folder, kills it with SIGKILL at a random moment, and before the next launch checks the save
# against the last "saved" line of the killed run's trace: the file must load cleanly (no fallback
# to the backup) and hold at least the coins and the level that line says were stored (both only
# grow). Each relaunch plays on from the save, so the kills spread over levels, payouts and level
# loads. Then it runs the simulated power cuts of the unit tests (PrefsPowerCutTest).
#
# Usage: scripts/crash_campaign.sh [KILLS] [POWER_CUTS]   (defaults 10000 and 10000)
#        scripts/crash_campaign.sh --short                (CI: 300 kills, 1000 power cuts)
# Environment: PP_BUILD_DIR (default build/dev, built if the programs are missing),
#              CRASH_SEED (default: random), CRASH_MAX_DELAY_MS (longest run before a kill, 150).
# Prints kills, losses, unreadable files and seconds per kill; exit status 1 on any loss or
# unreadable file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kills=10000
cuts=10000
if [ "${1:-}" = "--short" ]; then
  kills=300
  cuts=1000
  shift
elif [ $# -gt 0 ]; then
  kills=$1
  cuts=${2:-10000}
fi
case "$kills$cuts" in '' | *[!0-9]*) echo "usage: $0 [KILLS] [POWER_CUTS] | --short" >&2; exit 2 ;; esac
build=${PP_BUILD_DIR:-$root/build/dev}
game=$build/piggyback
dump=$build/tests/prefs_dump
tests=$build/tests/unit_tests
if [ ! -x "$game" ] || [ ! -x "$dump" ] || [ ! -x "$tests" ]; then
  (cd "$root" && cmake --preset dev >/dev/null && cmake --build --preset dev -j "$(nproc)" >/dev/null)
fi
seed=${CRASH_SEED:-$RANDOM$RANDOM}
max_delay=${CRASH_MAX_DELAY_MS:-150}
RANDOM=$((seed % 32768))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data=$work/data
trace=$work/trace.jsonl
log=$work/stderr.txt

killed=0 exited=0 lost=0 unreadable=0 saves=0
start_ns=$(date +%s%N)
for ((run = 1; run <= kills; run++)); do
  delay_ms=$((RANDOM % max_delay + 1))
  rm -f "$trace"
  # The delay runs out inside the game's own sleep-free loop: startup, boot, levels, payouts.
  "$game" --headless --autoplay --seed $((seed + run)) --data-dir "$data" --assets "$build/assets" \
    --trace "$trace" >/dev/null 2>"$log" &
  pid=$!
  sleep "$(printf '0.%03d' "$delay_ms")"
  if kill -9 "$pid" 2>/dev/null; then killed=$((killed + 1)); else exited=$((exited + 1)); fi
  wait "$pid" 2>/dev/null || true

  last=$(grep '"ev":"saved"' "$trace" 2>/dev/null | tail -n 1 || true)
  [ -n "$last" ] && saves=$((saves + $(grep -c '"ev":"saved"' "$trace")))
  traced_coins=$(sed -n 's/.*"coins":\([0-9]*\).*/\1/p' <<<"$last")
  traced_level=$(sed -n 's/.*"level":\([0-9]*\).*/\1/p' <<<"$last")
  if ! state=$("$dump" "$data" 2>>"$work/dump_errors.txt"); then
    unreadable=$((unreadable + 1))
    echo "crash_campaign: run $run: the save did not load cleanly: $state" >&2
    tail -n 2 "$work/dump_errors.txt" >&2
  fi
  coins=$(sed -n 's/.*coins=\([0-9-]*\).*/\1/p' <<<"$state")
  level=$(sed -n 's/.*level=\([0-9-]*\).*/\1/p' <<<"$state")
  if [ -n "$traced_coins" ] && { [ "$coins" -lt "$traced_coins" ] || [ "$level" -lt "$traced_level" ]; }; then
    lost=$((lost + 1))
    echo "crash_campaign: run $run: LOST: the trace says coins $traced_coins level $traced_level were saved; the file holds coins $coins level $level" >&2
  fi
  if [ $((run % 1000)) -eq 0 ]; then echo "crash_campaign: $run runs, $lost losses, $unreadable unreadable"; fi
done
elapsed_ms=$((($(date +%s%N) - start_ns) / 1000000))
per_kill=$(awk -v ms="$elapsed_ms" -v k="$kills" 'BEGIN { printf "%.3f", k ? ms / 1000 / k : 0 }')
final=$("$dump" "$data" 2>/dev/null || true)
echo "crash_campaign: seed $seed: $killed kills ($exited runs ended by themselves first), $saves saves traced," \
  "$lost losses, $unreadable unreadable files, $per_kill s per kill ($((elapsed_ms / 1000)) s); the save ends at: $final"

cut_status=0
if [ "$cuts" -gt 0 ]; then
  PP_POWER_CUTS=$cuts "$tests" --gtest_filter='PrefsPowerCutTest.*' >"$work/cuts.txt" 2>&1 || cut_status=1
  grep -E '\[ figures  \]' "$work/cuts.txt" | sed 's/^\[ figures  \] /crash_campaign: /' || true
  [ $cut_status -eq 0 ] || { echo "crash_campaign: the power cut test FAILED" >&2; grep -E "Failure|Expected|actual" -A3 "$work/cuts.txt" | head -n 20 >&2; }
fi
[ "$lost" -eq 0 ] && [ "$unreadable" -eq 0 ] && [ $cut_status -eq 0 ]
