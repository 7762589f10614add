#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# The Debian package: its files under /usr, its dependencies, lintian's
# verdict, and the unpacked kest-install run to a complete installation.
# HARDENED is 1 for a package of an optimised build without sanitizers, the
# kind that is shipped: only that one must pass every hardening check.
#   deb_test.sh SOURCE_DIR DEB_DIR HARDENED
set -eu
source_dir=$1
deb_dir=$2
hardened=$3
. "$source_dir/packaging/run_installed.sh"

set -- "$deb_dir"/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "expected one package in $deb_dir, found: $*"
deb=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

id=org.kestravol.DataDiskInstaller
dpkg-deb -c "$deb" >"$tmp/contents" || fail "dpkg-deb -c $deb failed"
files=$(awk '$1 !~ /^d/ { print $6 }' "$tmp/contents" | LC_ALL=C sort)
expected="./usr/bin/kest-install
./usr/bin/kest-mkdemo
./usr/bin/kest-restore
./usr/bin/kest-rnc
./usr/lib/kestravol-installer/modules/kest-archive.so
./usr/lib/kestravol-installer/modules/kest-window.so
./usr/share/applications/$id.desktop
./usr/share/doc/kestravol-installer/changelog.Debian.gz
./usr/share/doc/kestravol-installer/copyright
./usr/share/icons/hicolor/128x128/apps/$id.png
./usr/share/icons/hicolor/16x16/apps/$id.png
./usr/share/icons/hicolor/256x256/apps/$id.png
./usr/share/icons/hicolor/32x32/apps/$id.png
./usr/share/icons/hicolor/48x48/apps/$id.png
./usr/share/icons/hicolor/64x64/apps/$id.png
./usr/share/lintian/overrides/kestravol-installer
./usr/share/locale/fr/LC_MESSAGES/kestravol-installer.mo
./usr/share/man/man1/kest-restore.1.gz
./usr/share/man/man1/kest-rnc.1.gz
./usr/share/man/man6/kest-install.6.gz
./usr/share/man/man6/kest-mkdemo.6.gz
./usr/share/metainfo/$id.metainfo.xml"
[ "$files" = "$expected" ] || fail "the package holds:
$files"
awk '{ print $2 }' "$tmp/contents" | grep -qv '^root/root$' && fail "files not owned by root/root"

# The version is the build's, and the libraries the programs link are depended on.
version=$(sed -n 's/.*kest_version\[\] = "\(.*\)";/\1/p' "$deb_dir/../generated/kest_version.h")
[ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "package version $(dpkg-deb -f "$deb" Version), not $version-1"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libpng16-16 libwayland-client0 libarchive13 libdbus-1-3 libc6; do
    echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib: $depends"
done
# On Wayland the window's title bar is drawn by libdecor's plugin.
[ "$(dpkg-deb -f "$deb" Recommends)" = "libdecor-0-plugin-1-cairo" ] ||
    fail "Recommends is not the title bar's libdecor plugin: $(dpkg-deb -f "$deb" Recommends)"

# Run where it was unpacked, as installed programs would run.
dpkg-deb -x "$deb" "$tmp/root" || fail "dpkg-deb -x failed"
[ "$("$tmp/root/usr/bin/kest-mkdemo" --version)" = "kest-mkdemo $version" ] || fail "kest-mkdemo --version"
run_installed "$tmp/root/usr/bin" "$tmp"

if [ "$hardened" != 1 ]; then
    # A debugging or sanitizer build has no _FORTIFY_SOURCE: no errors is all.
    lintian --fail-on error "$deb" >"$tmp/lintian" 2>&1 || fail "lintian reports errors: $(cat "$tmp/lintian")"
    echo "package: ok (a debugging or sanitizer build: hardening not checked)"
    exit 0
fi

# Every program hardened as Debian builds its own.
"$source_dir/packaging/hardening_check.sh" "$tmp"/root/usr/bin/* "$tmp"/root/usr/lib/kestravol-installer/modules/* \
    >"$tmp/hardening" 2>&1 ||
    fail "hardening-check:
$(cat "$tmp/hardening")"
cat "$tmp/hardening"

# Nothing at all from lintian, down to its pedantic notes, but the one tag
# that only a real bug number for the first upload clears.
lintian --pedantic --display-info --fail-on none "$deb" >"$tmp/lintian" 2>&1 ||
    fail "lintian could not check $deb: $(cat "$tmp/lintian")"
said=$(grep -v -e '^running with root privileges' -e ' initial-upload-closes-no-bugs ' "$tmp/lintian" || true)
[ -z "$said" ] || fail "lintian says:
$said"
cat "$tmp/lintian"
echo "package: ok"
