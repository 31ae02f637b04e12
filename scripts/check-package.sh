#!/usr/bin/env bash
# Checks the Debian package as a user's machine meets it: its control data and
# contents, an install into an empty folder tree with dpkg --root, the desktop
# entry found there, and the installed program started from the entry's Exec
# line (offscreen, for five seconds), once more with its install folder mounted
# read-only. Runs as root. Not part of ctest: with the build it takes minutes.
#
#   scripts/check-package.sh [tarvelin_*.deb]    # without a package, builds one with package.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deb=$(realpath "${1:-$("$root/scripts/package.sh")}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

step "control data of $deb"
dpkg-deb -I "$deb" | sed -n '/Package:/,$p'
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6webenginewidgets6 libqt6printsupport6 libqt6network6 \
               libqt6concurrent6 fonts-liberation fonts-dejavu-core; do
    grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package"
done
for package in $(sed 's/([^)]*)//g; s/[|,]/ /g' <<<"$depends"); do
    apt-cache show "$package" >/dev/null 2>&1 || fail "Debian has no package $package"
done

step "contents"
app=org.tarvelin.Tarvelin
dpkg-deb -c "$deb" | awk '{print $NF}' >"$work/contents"
expected=(./usr/bin/tarvelin ./usr/share/applications/$app.desktop ./usr/share/metainfo/$app.metainfo.xml
          ./usr/share/icons/hicolor/scalable/apps/tarvelin.svg)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/tarvelin.png")
done
for file in "${expected[@]}"; do
    grep -qxF "$file" "$work/contents" || fail "package lacks $file"
done
echo "$(grep -vc '/$' "$work/contents") files, all expected ones present"

step "install with dpkg --root into an empty tree"
tree=$work/root
mkdir -p "$tree/var/lib/dpkg/info" "$tree/var/lib/dpkg/updates"
touch "$tree/var/lib/dpkg/status"
# The tree has none of the dependencies (this machine has them): accept that here only.
dpkg --root="$tree" --force-depends -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i"; }
dpkg --root="$tree" -s tarvelin | grep -q '^Status: install ok installed' || fail "dpkg does not list it as installed"
echo "installed $(dpkg --root="$tree" -L tarvelin | grep -c .) paths"

step "desktop entry"
entry=$tree/usr/share/applications/$app.desktop
desktop-file-validate "$entry"
appstreamcli validate-tree --no-net "$tree/usr" >/dev/null || fail "metainfo does not validate in the tree"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
# Field codes (%f, %U, ...) stand for files the menu passes; starting from the menu passes none.
read -r -a command <<<"$(sed -E 's/ ?%[a-zA-Z]//g' <<<"$exec_line")"
echo "Exec=$exec_line"

start() {
    # Exit status 124 means still running when the five seconds were over.
    local status=0
    env -i PATH="$tree/usr/bin:/usr/bin:/bin" HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
        XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen \
        QTWEBENGINE_DISABLE_SANDBOX=1 \
        "$@" >"$work/start.log" 2>&1 || status=$?
    [ "$status" -eq 124 ] || { cat "$work/start.log"; fail "program ended with status $status"; }
}
mkdir -p "$work/home" "$work/runtime" && chmod 700 "$work/runtime"
[ "$(env PATH="$tree/usr/bin:/usr/bin:/bin" sh -c "command -v ${command[0]}")" = "$tree/usr/bin/${command[0]}" ] \
    || fail "Exec does not name the installed program"

step "start from the menu entry"
start timeout 5 "${command[@]}"
echo "still running after 5 s: started"

step "start from a read-only install folder"
ls -A "$tree/usr/bin" >"$work/bin-before"
if unshare -m true 2>/dev/null; then
    start unshare -m sh -c 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && shift && exec "$@"' \
        sh "$tree/usr" timeout 5 "${command[@]}"
    ls -A "$tree/usr/bin" | cmp -s - "$work/bin-before" || fail "the program wrote into its install folder"
    echo "still running after 5 s with /usr read-only: started"
else
    echo "skipped: no right to make a private read-only mount here"
fi
echo "package check passed"
