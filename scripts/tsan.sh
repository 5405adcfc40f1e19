#!/usr/bin/env bash
# Builds everything with ThreadSanitizer (build-tsan) and runs the whole test
# suite under it. Any report fails the test that printed it. The only
# suppressions are those for Qt's own libraries (tests/sanitizers/tsan.supp).
# Usage: scripts/tsan.sh [ctest arguments, e.g. -R ReadBack]
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/tsan.supp halt_on_error=0 exitcode=66 ${TSAN_OPTIONS:-}"
jobs="$(nproc)"
cmake --preset tsan -DTAVREL_BUILD_TESTS=ON >/dev/null
cmake --build build-tsan -j"$jobs"
ctest --test-dir build-tsan --output-on-failure -j"$jobs" "$@"
