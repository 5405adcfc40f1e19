#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless.
# Then repeats the suite under AddressSanitizer + UndefinedBehaviorSanitizer
# (skip with TAVREL_SKIP_ASAN=1) and runs each fuzz target for a bounded time
# (skip with TAVREL_SKIP_FUZZ=1).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

echo "== build (RelWithDebInfo)"
cmake --preset default >/dev/null
cmake --build build -j"$jobs"
echo "== tests"
ctest --test-dir build --output-on-failure -j"$jobs"

if [ "${TAVREL_SKIP_ASAN:-0}" != 1 ]; then
  echo "== build (ASan + UBSan)"
  cmake --preset asan >/dev/null
  cmake --build build-asan -j"$jobs"
  echo "== tests under ASan + UBSan"
  ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE nosan
fi

if [ "${TAVREL_SKIP_FUZZ:-0}" != 1 ] && [ -f tests/fuzz/CMakeLists.txt ]; then
  echo "== fuzz targets (bounded)"
  bash scripts/fuzz.sh "${TAVREL_FUZZ_SECONDS:-20}"
fi
