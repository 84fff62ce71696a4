#!/usr/bin/env bash
# Builds the libFuzzer targets with Debian's clang 16 (address and undefined-behaviour sanitizers)
# in their own build directory and runs each for a number of runs, printing runs, time and speed.
# Not part of CI. Usage: fuzz/run.sh [RUNS] [TARGET...]   (RUNS defaults to 1000000)
# KOVALIN_FUZZ_MAX_SECONDS also stops each target after that many seconds, with its figures so far.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs="${1:-1000000}"
shift || true
targets=("$@")
((${#targets[@]})) || targets=(argument_decoder_fuzzer asset_path_fuzzer bridge_message_fuzzer markup_fuzzer)
build="${KOVALIN_FUZZ_BUILD_DIR:-/tmp/kovalin-fuzz}"
max_seconds="${KOVALIN_FUZZ_MAX_SECONDS:-0}"

bash scripts/install-deps.sh --fuzz
# libstdc++ 12 offers <expected> only when __cpp_concepts says 202002; clang 16 implements what
# that stands for (conditionally trivial special members) but still reports 201907.
cxx_flags="-D__cpp_concepts=202002L -Wno-macro-redefined -fsanitize=fuzzer-no-link,address,undefined"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
  -DCMAKE_CXX_FLAGS="$cxx_flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DKOVALIN_BUILD_TESTS=OFF -DKOVALIN_BUILD_FUZZERS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  log="$build/$target.log"
  echo "== $target: $runs runs"
  # Any crash, leak or sanitizer report stops the run with a non-zero status and a reproducer file.
  if ! UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "$build/fuzz/$target" -runs="$runs" -max_total_time="$max_seconds" -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$build/$target-" "$corpus" "fuzz/seeds/$target" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "$target FAILED (log: $log)"
    exit 1
  fi
  grep -E '^Done [0-9]+ runs|stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log"
done
