#!/usr/bin/env bash
# Installs what is missing, builds Tavrel and starts it (arguments are passed on, e.g. a .kq3 file).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default -DTAVREL_BUILD_TESTS=OFF -DTAVREL_BUILD_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)"
exec ./build/bin/Tavrel "$@"
