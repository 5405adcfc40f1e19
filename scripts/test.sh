#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless.
# Then repeats the suite under AddressSanitizer + UndefinedBehaviorSanitizer
# with leak detection on (skip with TAVREL_SKIP_ASAN=1) and runs each fuzz
# target for a bounded time (skip with TAVREL_SKIP_FUZZ=1). ThreadSanitizer
# has its own script, scripts/tsan.sh. The plain suite runs twice: with the
# machine's fonts (a desktop's, as install-deps.sh installs them) and with
# only the three small font packages (skip with TAVREL_SKIP_MINIMAL_FONTS=1).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

echo "== build (RelWithDebInfo)"
cmake --preset default -DTAVREL_BUILD_TESTS=ON -DTAVREL_BUILD_BENCH=ON >/dev/null
cmake --build build -j"$jobs"
summary="$(mktemp)"
trap 'rm -f "$summary"' EXIT
echo "== tests"
ctest --test-dir build --output-on-failure -j"$jobs" | tee -a "$summary"

if [ "${TAVREL_SKIP_MINIMAL_FONTS:-0}" != 1 ]; then
  # The same suite on a machine with only the three small font packages:
  # what draws legibly must not depend on a desktop's extra faces either.
  echo "== tests with the minimal fonts"
  FONTCONFIG_FILE="$PWD/scripts/fonts-minimal.conf" ctest --test-dir build --output-on-failure -j"$jobs" | tee -a "$summary"
fi

if [ "${TAVREL_SKIP_ASAN:-0}" != 1 ]; then
  echo "== build (ASan + UBSan)"
  cmake --preset asan -DTAVREL_BUILD_TESTS=ON >/dev/null
  cmake --build build-asan -j"$jobs"
  echo "== tests under ASan + UBSan"
  ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE nosan | tee -a "$summary"
fi

if [ "${TAVREL_SKIP_FUZZ:-0}" != 1 ]; then
  echo "== fuzz targets (bounded)"
  bash scripts/fuzz.sh "${TAVREL_FUZZ_SECONDS:-20}"
fi

# One closing line over every ctest run above (plain and sanitized).
awk '/tests passed, [0-9]+ tests failed out of/ { t += $NF; f += $4 } END { printf "tests: %d passed, %d failed\n", t - f, f }' "$summary"
