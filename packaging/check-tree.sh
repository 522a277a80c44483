#!/usr/bin/env bash
# Checks that Dimvaro's files land where a Linux desktop looks for them.
#
#   check-tree.sh install BUILD_DIR APP_ID IMAGE
#       installs the build into a temporary prefix with `cmake --install` and
#       validates the desktop entry and metainfo found there;
#   check-tree.sh deb BUILD_DIR APP_ID IMAGE
#       builds the Debian package with CPack, unpacks it and checks its files
#       and the Qt libraries among its dependencies.
# Either way the installed program then opens IMAGE, which needs the image
# reader module it loads from where the install put it.
#
# CMAKE and CPACK name the programs to use (default: from PATH).
set -euo pipefail

mode=$1 build=$2 app_id=$3 image=$4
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
    # The image reader is a module loaded on first use, not at start-up.
    local modules
    shopt -s nullglob
    modules=("$root"/lib/*/dimvaro/*dimvaro_imagereader.so "$root"/lib/dimvaro/*dimvaro_imagereader.so)
    shopt -u nullglob
    [ ${#modules[@]} -eq 1 ] || fail "expected one image reader module under lib/, found: ${modules[*]}"
    # So are the list window and the copies' dialog.
    local windows
    shopt -s nullglob
    windows=("$root"/lib/*/dimvaro/*dimvaro_windows.so "$root"/lib/dimvaro/*dimvaro_windows.so)
    shopt -u nullglob
    [ ${#windows[@]} -eq 1 ] || fail "expected one windows' module under lib/, found: ${windows[*]}"
    # The listings are read whole before grep looks: grep -q stops at the
    # first match, and under pipefail the writer's SIGPIPE would fail the check.
    local needed
    needed=$(objdump -p "$root/bin/dimvaro")
    ! grep -q 'NEEDED.*libexiv2' <<<"$needed" || fail "bin/dimvaro loads Exiv2 at start-up"
    needed=$(objdump -p "${modules[0]}")
    grep -q 'NEEDED.*libexiv2' <<<"$needed" || fail "the image reader module does not link Exiv2"
    echo "layout: all files in place under $root"
}

# The installed program opens an image named on its command line, on Qt's
# offscreen platform, and quits after its first frame. Were its module
# missing, it would warn and wait on its error message.
opens_image() {
    local root=$1 errors
    errors=$(cd "$work" && DIMVARO_QUIT_AFTER_FIRST_PAINT=1 QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" \
             timeout 30 "$root/bin/dimvaro" "$image" 2>&1 >/dev/null) || fail "bin/dimvaro $image failed: $errors"
    ! grep -q 'image reader' <<<"$errors" || fail "bin/dimvaro: $errors"
    echo "opens: $(basename "$image") through the installed image reader"
    # Two images open the list window, from the installed windows' module.
    errors=$(cd "$work" && DIMVARO_QUIT_AFTER_FIRST_PAINT=1 QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" \
             timeout 30 "$root/bin/dimvaro" "$image" "$image" 2>&1 >/dev/null) || fail "bin/dimvaro (list) failed: $errors"
    ! grep -q "module" <<<"$errors" || fail "bin/dimvaro: $errors"
    echo "opens: the list of two images through the installed windows' module"
    # And writes into a copy of it from the command line, with no display,
    # through the same module.
    local copy="$work/copy-$(basename "$image")" listed
    cp "$image" "$copy"
    errors=$(env -u DISPLAY -u QT_QPA_PLATFORM timeout 30 "$root/bin/dimvaro" --set-dpi 123 "$copy" 2>&1 >/dev/null) \
        || fail "bin/dimvaro --set-dpi failed: $errors"
    listed=$(env -u DISPLAY -u QT_QPA_PLATFORM timeout 30 "$root/bin/dimvaro" --info "$copy" | cut -f 4)
    [ "$listed" = 123 ] || fail "bin/dimvaro --info says $listed dpi after --set-dpi 123"
    rm -f "$copy"
    echo "writes: --set-dpi and --info through the installed module"
}

case $mode in
install)
    "${CMAKE:-cmake}" --install "$build" --prefix "$work/usr" >/dev/null
    check_layout "$work/usr"
    opens_image "$work/usr"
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
    opens_image "$work/root/usr"
    [ "$(dpkg-deb -f "$deb" Package)" = dimvaro ] || fail "the package is not named dimvaro"
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    # The Qt libraries the executable links, as dpkg-shlibdeps finds them, and
    # what it loads at run time: the platform plugins, the window's fonts and
    # Qt's Italian texts.
    # The image reader module's own libraries come through dpkg-shlibdeps too.
    for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 qt6-qpa-plugins fonts-liberation \
                   qt6-translations-l10n libexiv2-27 zlib1g libheif1 libjxl0.7; do
        grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package"
    done
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
