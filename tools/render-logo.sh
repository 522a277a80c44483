#!/usr/bin/env bash
# Regenerate the PNG logos from their SVG sources.
#
#   resources/logo.svg     -> resources/logo-32.png (32x32)
#   resources/logo-16.svg  -> resources/logo-16.png (16x16, simplified for small sizes)
#   both PNGs              -> resources/dimvaro.ico (the Windows executable's icon)
#
# Needs rsvg-convert and ImageMagick's convert
# (Debian/Ubuntu: apt install librsvg2-bin imagemagick).
# Run from anywhere: tools/render-logo.sh
set -euo pipefail

res="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/resources"

command -v rsvg-convert >/dev/null || { echo "rsvg-convert not found (install librsvg2-bin)" >&2; exit 1; }
command -v convert >/dev/null || { echo "convert not found (install imagemagick)" >&2; exit 1; }

render() { # svg png size
    rsvg-convert --width "$3" --height "$3" --format png --output "$res/$2" "$res/$1"
    echo "wrote resources/$2 (${3}x$3)"
}

render logo.svg    logo-32.png 32
render logo-16.svg logo-16.png 16
convert "$res/logo-16.png" "$res/logo-32.png" "$res/dimvaro.ico"
echo "wrote resources/dimvaro.ico (16x16 and 32x32)"
