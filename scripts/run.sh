#!/usr/bin/env bash
# Builds Korvan and starts it on the built-in simulated alarm system. Without a display it
# runs the command-line tour on the simulator instead and says how to see the window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVAN_TESTS=OFF -DKORVAN_BENCH=OFF >/dev/null
cmake --build build-release -j "$(nproc)"

GUI=build-release/app/korvan/korvan
CLI=build-release/app/korvan-cli/korvan-cli

if [ -x "$GUI" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
    exec "$GUI" --adapter sim "$@"
fi

if [ -x "$CLI" ]; then
    echo "== Korvan command-line tour on the simulated alarm system"
    echo "\$ korvan-cli --adapter sim modules"
    "$CLI" --adapter sim modules
    echo
    echo "\$ korvan-cli --adapter sim read --out /tmp/korvan-demo.ini"
    "$CLI" --adapter sim read --out /tmp/korvan-demo.ini
    # The file is in code page 1251 with CR LF line ends; shown here as the terminal's text.
    head -5 /tmp/korvan-demo.ini | iconv -f CP1251 -t UTF-8 | tr -d '\r' | cut -c1-80
    echo
    echo "\$ korvan-cli --adapter sim monitor --seconds 3"
    "$CLI" --adapter sim monitor --seconds 3
    echo
fi
if [ -x "$GUI" ]; then
    echo "No display found. To see Korvan's window, run this command on a desktop,"
    echo "or over SSH with X forwarding (ssh -X), or on a virtual display:"
    echo "  xvfb-run -a $GUI --adapter sim   (then take a screenshot with your X tools)"
else
    echo "The window is not built yet; korvan-cli and korvan-sim are in build-release/app/."
fi
