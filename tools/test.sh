#!/usr/bin/env bash
# Builds Dimvaro and runs every test; then the same tests under the
# sanitizers, and a bounded run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
tools/build.sh
ctest --test-dir build --output-on-failure
tools/sanitize.sh
tools/fuzz.sh
