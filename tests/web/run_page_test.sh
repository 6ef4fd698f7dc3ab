#!/usr/bin/env bash
# Runs page_test.mjs against the page `./torvane test` built into
# BUILD/web-page, with the npm packages it installed into BUILD/web-node.
#   run_page_test.sh BUILD TARNHOLD_TAS PLAYBACK_FILE FRAMES
set -euo pipefail
build=$1 tas=$2 playback=$3 frames=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ ! -f "$build/web-page/torvane.wasm" ] || [ ! -d "$build/web-node/node_modules/puppeteer-core" ]; then
    echo "no page in $build/web-page or no puppeteer-core in $build/web-node: ./torvane test builds them" >&2
    exit 77
fi
# The script runs beside its node_modules so that its imports resolve.
cp "$here/page_test.mjs" "$build/web-node/"
exec node "$build/web-node/page_test.mjs" "$build/web-page" "$tas" "$build" "$playback" "$frames" "$build/web-test"
