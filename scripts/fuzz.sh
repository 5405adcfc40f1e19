#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
# Usage: scripts/fuzz.sh [seconds-per-target] [target...]
#   scripts/fuzz.sh 600             every target for ten minutes
#   scripts/fuzz.sh 60 read_back    one target (name without "fuzz_")
# Every target runs even when an earlier one fails; a crashing input is kept
# in build-fuzz/artifacts/, and the exit status is non-zero when any failed.
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-20}"
shift || true
cmake --preset fuzz >/dev/null
cmake --build build-fuzz -j"$(nproc)"
shopt -s nullglob
targets=()
if [ $# -gt 0 ]; then
  for t in "$@"; do targets+=("build-fuzz/bin/fuzz_${t#fuzz_}"); done
else
  targets=(build-fuzz/bin/fuzz_*)
fi
mkdir -p build-fuzz/artifacts
failed=0
for f in "${targets[@]}"; do
  name="$(basename "$f")"
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "tests/fuzz/seeds/${name#fuzz_}" ] && seeds+=("tests/fuzz/seeds/${name#fuzz_}")
  echo "-- $name (${secs}s)"
  log="build-fuzz/artifacts/$name.log"
  # A slow or swelling input is a failure: each input gets 2 s and far less
  # memory than a user's machine has, and inputs may be as long as the
  # hostile files that once froze the program. The memory limit sits above
  # what the program allows by design under the sanitizers (the fuzz
  # build's budget of decoded pictures, document/CMakeLists.txt; the kept
  # base64 texts of recent pictures and the sanitizer's quarantine come on
  # top), so that only an input that gets past those bounds fails it.
  if "$f" -max_total_time="$secs" -timeout=2 -rss_limit_mb=768 -max_len=262144 -print_final_stats=1 \
       -artifact_prefix="build-fuzz/artifacts/$name-" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    runs="$(awk '/^stat::number_of_executed_units:/ { print $2 }' "$log")"
    echo "   ok: ${runs:-?} runs, corpus $(find "$corpus" -type f | wc -l) inputs"
  else
    failed=1
    echo "   FAILED (log: $log)"
    tail -n 30 "$log"
  fi
done
exit "$failed"
