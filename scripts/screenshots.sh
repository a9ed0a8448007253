#!/usr/bin/env bash
# Takes the README's pictures (docs/screenshots/*.png) of the real window on the simulated
# system, on a virtual display and with settings of a first start, so they stay current:
#   bash scripts/screenshots.sh [OUTDIR]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
OUT=${1:-docs/screenshots}

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVAN_TESTS=OFF -DKORVAN_BENCH=OFF >/dev/null
cmake --build build-release --target korvan-shot -j "$(nproc)"

# A settings folder of its own: the window opens as at a first start, and nothing of the
# user's own settings is read or changed.
SETTINGS=$(mktemp -d)
trap 'rm -rf "$SETTINGS"' EXIT
mkdir -m 700 "$SETTINGS/runtime"
# A screen a little larger than the first-start window, so that it opens at 1280 x 800.
XDG_CONFIG_HOME="$SETTINGS" XDG_RUNTIME_DIR="$SETTINGS/runtime" \
    xvfb-run -a -s "-screen 0 1400x880x24" build-release/tools/korvan-shot/korvan-shot "$OUT"
ls -l "$OUT"/*.png
