#!/usr/bin/env bash
# The full difficulty report of the shipped levels, for authoring: builds the game (release),
# plays every level with the expert, casual and novice presets over 20 seeds in parallel headless
# games, and writes tools/report/difficulty.{csv,md,png} and runs.csv. Installs Debian's
# python3-matplotlib for the chart. Extra arguments go to tools/difficulty_report.py (for
# example: --seeds 5, --levels 1-10, --presets casual, --quick).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
pp_install $PP_PACKAGES_BUILD python3 python3-matplotlib
cmake --preset release >/dev/null
cmake --build --preset release --target piggyback
# Debian's interpreter: the one that sees Debian's matplotlib.
exec /usr/bin/python3 tools/difficulty_report.py --binary build/release/piggyback "$@"
