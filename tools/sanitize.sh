#!/usr/bin/env bash
# Builds Dimvaro and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ and runs every test there,
# the window tests included (headless). Any sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh clang libclang-rt-14-dev
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all"
# Debug keeps Qt's assertions; -O1 keeps the tests quick.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$sanitizers -O1 -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" >/dev/null
cmake --build build-asan --parallel 2

export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1
# libjpeg-turbo keeps its SIMD choice in thread-local storage. Loaded late, by
# Qt's JPEG plugin (the tests write JPEG files through Qt), that storage is
# dynamic, and LeakSanitizer's exit-time scan of it crashes ("Tracer caught
# signal 11"). Loaded at start, its storage is static and the scan is sound.
libjpeg=$(ldconfig -p | awk '$1 == "libjpeg.so.62" { print $NF; exit }')
[ -n "$libjpeg" ] && export LD_PRELOAD="$libjpeg${LD_PRELOAD:+:$LD_PRELOAD}"
ctest --test-dir build-asan --output-on-failure
