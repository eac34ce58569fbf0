#!/usr/bin/env bash
# Builds the web edition and measures its start-up in each engine against
# the least page (see first-prompt.mjs). Needs Emscripten, the page's npm
# packages (npm ci) and the browsers; WebKit runs under Xvfb.
# Arguments: loads of each page (5); "report" to print without failing on a time.
set -euo pipefail
cd "$(dirname "$0")/../.."
env -u EM_CACHE cmake --preset web >/dev/null
env -u EM_CACHE cmake --build --preset web >/dev/null
exec xvfb-run -a node bench/web/first-prompt.mjs build-web/index.html "${1:-5}" ${2:-}
