#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Dimvaro
# need, when they are missing. Safe to run again: it installs nothing twice.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkgconf    # the build; pkgconf finds libjxl
    qt6-base-dev qt6-qpa-plugins     # Qt 6 Widgets and its platform plugins
    qt6-svg-dev                      # Qt SVG: the logo, drawn sharp at any screen scale
    libexiv2-dev zlib1g-dev          # reading an image file's header, writing its resolution
    libheif-dev libjxl-dev           # reading the header of HEIF (HEIC), AVIF and JPEG XL files, decoding them for copies
    libturbojpeg0-dev                # TurboJPEG: JPEG copies for a print lab cut without decoding
    libpng-dev libjpeg-dev           # the benchmarks write their poster files with them; PNG previews decoded row by row
    libtiff-dev                      # TIFF previews decoded a band of rows at a time, never the whole image at once
    libimage-exiftool-perl imagemagick   # the tests make and check image files with them
    libheif-examples libjxl-tools    # heif-enc, cjxl and djxl: HEIF and JPEG XL files made and checked
    libjpeg-turbo-progs              # jpegtran and cjpeg: the tests' oracle for JPEG copies cut without decoding
    qt6-image-formats-plugins        # the tests write TIFF and WebP files through Qt
    fonts-liberation                 # the window's narrow font and Times New Roman metrics
    fonts-dejavu-core                # wide faces alone: the tests' machine without the narrow one
    qt6-translations-l10n            # Qt's own texts in Italian (context menus, dialogs)
    qt6-gtk-platformtheme qt6ct      # dark desktop themes, which the window must not take on
    binutils-mingw-w64-x86-64        # compiles the Windows version record in the tests
    xvfb xauth                       # a virtual display, for screenshots and the run command
    desktop-file-utils appstream     # check the desktop entry and the AppStream metainfo
    dpkg-dev file                    # dpkg-shlibdeps and file: the Debian package's dependencies
    strace                           # the tests see the order in which the writer calls the system
    acl attr                         # setfacl, getfacl, setfattr, getfattr: the writer keeps ACLs and extended attributes
)
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null; then
    echo "setup: missing packages (${missing[*]}), and apt-get is not here to install them." >&2
    exit 1
fi
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "setup: run as root or install sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
fi
echo "setup: installing ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
