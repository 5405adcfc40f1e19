#!/usr/bin/env bash
# Installs what is missing, builds Tavrel and starts it (arguments are passed on, e.g. a .kq3 file).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Its own build folder, so the test build's settings are never changed.
cmake -S . -B build-app -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVREL_BUILD_TESTS=OFF -DTAVREL_BUILD_BENCH=OFF >/dev/null
cmake --build build-app -j"$(nproc)"
exec ./build-app/bin/Tavrel "$@"
