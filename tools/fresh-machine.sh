#!/usr/bin/env bash
# Runs the README's test command on a brand-new Debian 12 machine: a minimal
# root made by debootstrap, the project's files copied in, and nothing else.
# A developer's machine has packages installed by hand, so a green run there
# proves nothing about a new one; this run does.
#
#   tools/fresh-machine.sh                 # tools/test.sh in a new root
#   tools/fresh-machine.sh tools/build.sh  # any command, run from the project
#   KEEP_ROOT=1 tools/fresh-machine.sh     # leave the root to look into
#
# It needs root (debootstrap, chroot and mounts) and Debian's package mirror.
# The files copied are those git knows and does not ignore, as they stand in
# the working tree, committed or not.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
    echo "fresh-machine: run as root: debootstrap, chroot and mount need it" >&2
    exit 1
fi
command -v debootstrap >/dev/null || tools/setup.sh debootstrap

suite=bookworm
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
root=$(mktemp -d /var/tmp/dimvaro-fresh.XXXXXX)
chmod 755 "$root" # the new root's /, which every user must be able to pass
mounted=()
cleanup() {
    local status=$?
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -l "${mounted[i]}" 2>/dev/null || true
    done
    if [ "${KEEP_ROOT:-0}" = 1 ]; then
        echo "fresh-machine: the root is left in $root" >&2
    else
        rm -rf --one-file-system "$root"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

echo "fresh-machine: making a minimal Debian 12 root in $root"
debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$root.debootstrap.log" 2>&1 || {
    tail -n 30 "$root.debootstrap.log" >&2
    exit 1
}
rm -f "$root.debootstrap.log"
cat >"$root/etc/apt/sources.list" <<SOURCES
deb $mirror $suite main
deb $mirror $suite-updates main
SOURCES
cp /etc/resolv.conf "$root/etc/resolv.conf"

# The project as a fresh clone would have it, plus what is not committed yet,
# in a folder every user can reach: some tests run a part as the user nobody.
project=/work/dimvaro
mkdir -p -m 755 "$root/work" "$root$project"
git ls-files -z --cached --others --exclude-standard \
    | while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done \
    | tar --null -T - -cf - | tar -xf - -C "$root$project"

for fs in proc sys dev dev/pts; do
    case $fs in
    proc) mount -t proc proc "$root/proc" ;;
    sys) mount -t sysfs sysfs "$root/sys" ;;
    dev) mount --bind /dev "$root/dev" ;;
    dev/pts) mount -t devpts devpts "$root/dev/pts" ;;
    esac
    mounted+=("$root/$fs")
done
mount -t tmpfs tmpfs "$root/tmp"
mounted+=("$root/tmp")

command=("$@")
[ ${#command[@]} -gt 0 ] || command=(tools/test.sh)
echo "fresh-machine: running ${command[*]} in the new root"
chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" CI="${CI:-}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c 'cd "$1" && shift && exec "$@"' fresh "$project" "${command[@]}"
echo "fresh-machine: ${command[*]} passed on a fresh Debian 12"
