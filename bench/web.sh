#!/bin/sh
# bench/web.sh [telefono]: builds the web preset, then times the page in
# headless Chromium, to its first prompt on screen and to its program
# waiting for input. By default, the page from disk and its size
# (bench/web.js), RUNS rounds, 30 by default: fewer are noisy. With
# telefono, the site on a slow phone, served plainly and compressed, first
# and repeat visits, and the bytes of a first visit (bench/telefono.js),
# RUNS rounds, 7 by default.
set -eu
cd "$(dirname "$0")/.."
. scripts/comune.sh

scripts/deps cmake make emcc node npm chromium
cmake --preset web >/dev/null
cmake --build --preset web -j "$(lavori)" >/dev/null
export NODE_PATH="$PWD/build/npm/node_modules"
case ${1:-} in
'') node bench/web.js build/web/quarvelo.html "${RUNS:-30}" ;;
telefono) node bench/telefono.js build/web/sito "${RUNS:-7}" ;;
*)
    echo "usage: bench/web.sh [telefono]" >&2
    exit 2
    ;;
esac
