#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# make demo as a user runs it: nothing lands in the user's home or state
# directory (the installer's records stay with the demo), and what it says of
# the installation is said in words.
#   demo_test.sh SOURCE_DIR BUILD_DIR
set -eu
source_dir=$1
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

mkdir "$tmp/home" "$tmp/state"
HOME=$tmp/home XDG_STATE_HOME=$tmp/state KEST_DEMO_WINDOW=0 \
    "$source_dir/scripts/demo.sh" "$build" "$tmp/demo" >"$tmp/out" 2>&1 </dev/null ||
    fail "demo.sh: $(cat "$tmp/out")"
left=$(find "$tmp/home" "$tmp/state" -mindepth 1)
[ -z "$left" ] || fail "the demo wrote outside its directory:
$left"
set -- "$tmp/demo/state/kest-install"/*.record
[ -f "$1" ] || fail "no record of the installation under $tmp/demo/state"
grep -qx "The installation completed in [0-9]* steps; the installer ended in $tmp/demo/world/c/KEST\." "$tmp/out" ||
    fail "no closing sentence about the installation:
$(cat "$tmp/out")"
if grep -q 'end complete\|cwd /' "$tmp/out"; then fail "a trace line in the output: $(grep 'end complete' "$tmp/out")"; fi
echo "demo: ok"
