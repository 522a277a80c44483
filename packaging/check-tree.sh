#!/usr/bin/env bash
# Checks that Dimvaro's files land where a Linux desktop looks for them.
#
#   check-tree.sh install BUILD_DIR APP_ID
#       installs the build into a temporary prefix with `cmake --install` and
#       validates the desktop entry and metainfo found there;
#   check-tree.sh deb BUILD_DIR APP_ID
#       builds the Debian package with CPack, unpacks it and checks its files
#       and the Qt libraries among its dependencies.
#
# CMAKE and CPACK name the programs to use (default: from PATH).
set -euo pipefail

mode=$1 build=$2 app_id=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The width and height of a PNG, from its header.
png_size() {
    local bytes
    read -r -a bytes < <(od -An -tu1 -j16 -N8 "$1")
    echo "$(((bytes[2] << 8) + bytes[3]))x$(((bytes[6] << 8) + bytes[7]))"
}

# root: the folder that holds bin/ and share/.
check_layout() {
    local root=$1 icons=$1/share/icons/hicolor file
    for file in bin/dimvaro "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
                "share/icons/hicolor/scalable/apps/$app_id.svg"; do
        [ -f "$root/$file" ] || fail "$file is missing"
    done
    [ -x "$root/bin/dimvaro" ] || fail "bin/dimvaro is not executable"
    for size in 16x16 32x32; do
        file=$icons/$size/apps/$app_id.png
        [ -f "$file" ] || fail "the $size icon is missing"
        [ "$(png_size "$file")" = "$size" ] || fail "the $size icon is $(png_size "$file")"
    done
    # The menu entry finds its icon by the application id.
    grep -qx "Icon=$app_id" "$root/share/applications/$app_id.desktop" ||
        fail "the desktop entry does not name the icon $app_id"
    echo "layout: all files in place under $root"
}

case $mode in
install)
    "${CMAKE:-cmake}" --install "$build" --prefix "$work/usr" >/dev/null
    check_layout "$work/usr"
    validation=$(desktop-file-validate "$work/usr/share/applications/$app_id.desktop")
    [ -z "$(grep -E '(error|warning):' <<<"$validation")" ] || fail "desktop entry: $validation"
    # The metainfo, and the desktop entry its launchable names, as installed.
    appstreamcli validate-tree --no-net "$work"
    ;;
deb)
    "${CPACK:-cpack}" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
    packages=("$work"/out/*.deb)
    [ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || fail "expected one package, found: ${packages[*]}"
    deb=${packages[0]}
    echo "package: $(basename "$deb")"
    dpkg-deb -x "$deb" "$work/root"
    check_layout "$work/root/usr"
    [ "$(dpkg-deb -f "$deb" Package)" = dimvaro ] || fail "the package is not named dimvaro"
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    # The Qt libraries the executable links, as dpkg-shlibdeps finds them, and
    # what it loads at run time: the platform plugins, the window's fonts and
    # Qt's Italian texts.
    for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 qt6-qpa-plugins fonts-liberation \
                   qt6-translations-l10n; do
        grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package"
    done
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
