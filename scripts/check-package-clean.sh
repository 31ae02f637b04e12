#!/usr/bin/env bash
# Installs the Debian package on a clean Debian 12 made with debootstrap, as a
# user would (apt-get install ./tarvelin_*.deb, which fetches the dependencies),
# then starts the program from its menu entry's Exec line offscreen for five
# seconds, once more with /usr read-only. Runs as root and downloads a few
# hundred packages from the machine's Debian mirror: takes several minutes and
# is not part of ctest.
#
#   scripts/check-package-clean.sh [tarvelin_*.deb]   # without a package, builds one with package.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
TARVELIN_WITH_PACKAGING=1 "$root/scripts/install-deps.sh"
command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends debootstrap
deb=$(realpath "${1:-$("$root/scripts/package.sh")}")
system=$(mktemp -d /var/tmp/tarvelin-clean.XXXXXX)
trap 'rm -rf --one-file-system "$system"' EXIT

echo "== debootstrap into $system"
debootstrap --variant=minbase bookworm "$system" >"$system.log" 2>&1 || { cat "$system.log"; exit 1; }
rm -f "$system.log"
rm -f "$system/etc/apt/sources.list"
cp -r /etc/apt/sources.list.d/. "$system/etc/apt/sources.list.d/"
cp "$deb" "$system/tmp/"

# Everything below runs in a mount namespace of its own, so /proc and the
# read-only /usr are gone when it ends.
unshare -m --propagation private bash -euo pipefail -s "$system" "$(basename "$deb")" <<'INSIDE'
system=$1 package=$2
mount -t proc proc "$system/proc"
in_system() { chroot "$system" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }

echo "== apt-get install ./$package"
in_system apt-get update -q >/dev/null
in_system env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "./tmp/$package" >"$system/tmp/apt.log" 2>&1 \
    || { cat "$system/tmp/apt.log"; echo "FAIL: apt-get install"; exit 1; }
grep -E 'newly installed|^Setting up tarvelin' "$system/tmp/apt.log"

exec_line=$(sed -n 's/^Exec=//p' "$system/usr/share/applications/org.tarvelin.Tarvelin.desktop")
read -r -a command <<<"$(sed -E 's/ ?%[a-zA-Z]//g' <<<"$exec_line")"
echo "Exec=$exec_line -> $(in_system sh -c "command -v ${command[0]}")"

start() {
    local status=0
    in_system env QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 timeout 5 "${command[@]}" \
        >"$system/tmp/start.log" 2>&1 || status=$?
    [ "$status" -eq 124 ] || { cat "$system/tmp/start.log"; echo "FAIL: program ended with status $status"; exit 1; }
    echo "still running after 5 s: started"
}
echo "== start from the menu entry"
start
echo "== start with /usr read-only"
mount --bind "$system/usr" "$system/usr"
mount -o remount,bind,ro "$system/usr"
start
INSIDE
echo "clean install check passed"
