#!/bin/sh
# The browser page's size and its time to the first prompt (bench/web.js),
# after building the web preset. RUNS rounds, 30 by default: fewer are noisy.
set -eu
cd "$(dirname "$0")/.."
. scripts/comune.sh

scripts/deps cmake make emcc node npm chromium
cmake --preset web >/dev/null
cmake --build --preset web -j "$(lavori)" >/dev/null
NODE_PATH=$PWD/build/web/web/npm/node_modules node bench/web.js build/web/quarvelo.html "${RUNS:-30}"
