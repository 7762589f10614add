#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# make install DESTDIR=... and make uninstall DESTDIR=...: every file in its
# place, the installed programs work, and uninstalling leaves the tree as it
# was, directories made by the installation gone and others kept.
#   install_test.sh SOURCE_DIR BUILD_DIR
set -eu
source_dir=$1
build=$2
. "$source_dir/packaging/run_installed.sh"

tmp=$(mktemp -d)
# The build directory's record of a real installation must survive the test.
saved=$tmp/saved
mkdir "$saved"
for f in install_manifest.txt install_created_dirs.txt; do
    [ ! -e "$build/$f" ] || mv "$build/$f" "$saved/$f"
done
restore() {
    rm -f "$build/install_manifest.txt" "$build/install_created_dirs.txt"
    for f in "$saved"/*; do [ ! -e "$f" ] || mv "$f" "$build/"; done
    rm -rf "$tmp"
}
trap restore EXIT

# The Makefile's own targets, called from outside any make.
mk() { env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$source_dir" BUILD="$build" "$@" >"$tmp/make.out" 2>&1 ||
    fail "make $*: $(cat "$tmp/make.out")"; }

id=org.kestravol.DataDiskInstaller
expected="bin/kest-install
bin/kest-mkdemo
bin/kest-restore
bin/kest-rnc
lib/kestravol-installer/modules/kest-archive.so
lib/kestravol-installer/modules/kest-window.so
share/applications/$id.desktop
share/icons/hicolor/128x128/apps/$id.png
share/icons/hicolor/16x16/apps/$id.png
share/icons/hicolor/256x256/apps/$id.png
share/icons/hicolor/32x32/apps/$id.png
share/icons/hicolor/48x48/apps/$id.png
share/icons/hicolor/64x64/apps/$id.png
share/locale/fr/LC_MESSAGES/kestravol-installer.mo
share/man/man1/kest-restore.1.gz
share/man/man1/kest-rnc.1.gz
share/man/man6/kest-install.6.gz
share/man/man6/kest-mkdemo.6.gz
share/metainfo/$id.metainfo.xml"

# An empty DESTDIR, the default prefix: every file, and nothing else.
dest=$tmp/dest
mkdir "$dest"
mk install DESTDIR="$dest"
found=$(cd "$dest/usr/local" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$found" = "$expected" ] || fail "installed files differ:
$found"
for size in 16 32 48 64 128 256; do
    # The PNG header: width and height, then bit depth 8 and colour type 6 (RGBA).
    header=$(od -An -tu1 -j16 -N10 "$dest/usr/local/share/icons/hicolor/${size}x$size/apps/$id.png" | tr -s ' ')
    side="0 0 $((size / 256)) $((size % 256))"
    [ "$header" = " $side $side 8 6" ] || fail "the ${size}px icon is not a ${size}x$size RGBA PNG:$header"
done
MANPATH=$dest/usr/local/share/man man -w kest-rnc | grep -q "$dest/usr/local/share/man/man1/kest-rnc.1.gz" ||
    fail "man does not find the installed kest-rnc page"
version=$("$dest/usr/local/bin/kest-rnc" --version) || fail "kest-rnc --version failed"
[ "$version" = "kest-rnc $(sed -n 's/.*kest_version\[\] = "\(.*\)";/\1/p' "$build/generated/kest_version.h")" ] ||
    fail "installed kest-rnc says $version"
run_installed "$dest/usr/local/bin" "$tmp"

# A second installation over the first, then uninstall: nothing is left.
mk install DESTDIR="$dest"
mk uninstall DESTDIR="$dest"
left=$(find "$dest" -mindepth 1)
[ -z "$left" ] || fail "uninstall left:
$left"
[ ! -e "$build/install_manifest.txt" ] || fail "uninstall kept the manifest"

# Another prefix, into a tree that has things of its own: they stay, and so
# do the directories that held them; the ones the installation made go.
dest=$tmp/dest2
mkdir -p "$dest/opt/kest/share/man/man1" "$dest/opt/kest/bin"
echo other >"$dest/opt/kest/share/man/man1/other.1"
mk install DESTDIR="$dest" PREFIX=/opt/kest
[ -x "$dest/opt/kest/bin/kest-install" ] || fail "PREFIX=/opt/kest: no $dest/opt/kest/bin/kest-install"
mk uninstall DESTDIR="$dest"
left=$(cd "$dest" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
[ "$left" = "./opt ./opt/kest ./opt/kest/bin ./opt/kest/share ./opt/kest/share/man ./opt/kest/share/man/man1 ./opt/kest/share/man/man1/other.1 " ] ||
    fail "uninstall from a tree of its own left: $left"
# Installed straight into a prefix (no DESTDIR): a note when the prefix's
# bin is not on the PATH, none when it is. A second uninstall finds nothing
# to remove, says so and succeeds.
prefix=$tmp/prefix
mk install PREFIX="$prefix"
grep -qx "Note: $prefix/bin is not on your PATH; to run kest-install by name, add it: export PATH=\"$prefix/bin:\$PATH\"" \
    "$tmp/make.out" || fail "no note that $prefix/bin is not on the PATH: $(cat "$tmp/make.out")"
(PATH=$prefix/bin:$PATH && export PATH && mk install PREFIX="$prefix") || exit 1
if grep -q "not on your PATH" "$tmp/make.out"; then fail "a note though $prefix/bin is on the PATH"; fi
mk uninstall
[ ! -e "$prefix/bin/kest-install" ] || fail "uninstall left $prefix/bin/kest-install"
mk uninstall
grep -q "Nothing to remove" "$tmp/make.out" || fail "a second uninstall did not say there is nothing to remove: $(cat "$tmp/make.out")"
echo "install and uninstall: ok"
