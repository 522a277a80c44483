#!/usr/bin/env bash
# Builds Dimvaro and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
tools/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<'TEXT'
Dimvaro is built (build/app/dimvaro), but there is no display to show its window:
neither DISPLAY nor WAYLAND_DISPLAY is set. Run this from a desktop session, or
run it on a virtual display with
    xvfb-run -a tools/run.sh
(tools/screenshots.sh saves pictures of its three pages in docs/).
TEXT
    exit 1
fi
exec build/app/dimvaro
