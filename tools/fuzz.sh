#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ in build-fuzz/ and runs each for a
# bounded time, starting from its seeds in fuzz/corpus/. Any finding (a
# broken property, a crash, a sanitizer report, a hang) fails the run; the
# input that caused it is kept as build-fuzz/findings/<target>-*.
#
#   tools/fuzz.sh                      # every target, 10 seconds each
#   FUZZ_SECONDS=600 tools/fuzz.sh numeric topixels
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh clang libclang-rt-14-dev
cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz --parallel 2

seconds=${FUZZ_SECONDS:-10}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(numeric realtotext int16 twodecimals topixels tocentimetres printformat imageheader headerfields containers resolutionwriter labcopy)
mkdir -p build-fuzz/findings
for target in "${targets[@]}"; do
    corpus=build-fuzz/corpus/$target # what the runs learn; the seeds stay as they are
    log=build-fuzz/$target.log
    mkdir -p "$corpus"
    dict=fuzz/$target.dict # a target's own pieces, or those of numbers
    [ -f "$dict" ] || dict=fuzz/dimvaro.dict
    if ! "build-fuzz/fuzz_$target" "$corpus" "fuzz/corpus/$target" \
            -dict="$dict" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="build-fuzz/findings/$target-" -print_final_stats=1 >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "fuzz: $target found a fault; the input is in build-fuzz/findings/, the log in $log" >&2
        exit 1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz: $target: $runs runs in ${seconds} s, nothing found"
done
