#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# make demo: writes the demo world, installs the data disk into it on the
# headless host with a scripted English run, keeps a picture of every screen
# it passes, and says what was installed where. Everything it writes stays
# under DEMO_DIR (default BUILD_DIR/demo), the installer's records too.
#   scripts/demo.sh BUILD_DIR [DEMO_DIR]
set -eu

build=$(cd "${1:?usage: demo.sh BUILD_DIR [DEMO_DIR]}" && pwd)
mkdir -p "${2:-$build/demo}"
demo=$(cd "${2:-$build/demo}" && pwd)
world=$demo/world
shots=$demo/shots
work=$demo/runs
# The record of added files, which kest-restore reads: the demo's own, not
# the user's in ~/.local/state.
XDG_STATE_HOME=$demo/state
export XDG_STATE_HOME

rm -rf "$world" "$shots" "$work" "$XDG_STATE_HOME"
mkdir -p "$shots" "$work"
"$build/kest-mkdemo" "$world"
# The side runs get a drive C: of their own, so the world shows one installation.
cp -R "$world/c" "$work/c"
cp -R "$world/c" "$work/original-c"
cp -R "$world/c" "$work/window-c"

# One headless run of the installer in the world: run NAME DRIVE_C SCRIPT [FAULTS].
run() {
    name=$1
    printf '%s\n' "$3" >"$work/$name.script"
    status=0
    (cd "$world/disk" &&
        env -u DISPLAY -u WAYLAND_DISPLAY KEST_HOST=headless KEST_DRIVE_C="$2" \
            KEST_SCRIPT="$work/$name.script" KEST_TRACE="$work/$name.trace" \
            ${4:+KEST_FAULTS="$4"} "$build/kest-install" >"$work/$name.out" 2>"$work/$name.err") ||
        status=$?
    if [ "$status" -ne 0 ]; then
        echo "demo: the $name run ended with status $status" >&2
        cat "$work/$name.err" >&2
        exit 1
    fi
}

# The installation: title, path field, the check, a file in the middle of
# its copy, the end screen.
# The pointer rests on the English flag for the title, then out of the way.
run install "$world/c" "
mouse 70 150
wait 2
snap $shots/1-title.png
key ENTER
mouse 580 340
until STATE_PATH_ENTRY
wait 2
snap $shots/2-path-entry.png
key ENTER
until STATE_CHECK_ORIGINAL
wait 30
snap $shots/3-checking.png
until STATE_INSTALLING
wait 40
snap $shots/4-installing.png
until STATE_FINISHED
wait 1
snap $shots/5-finished.png
key ESC"

# A mistyped path: the report, then the question.
run bad-path "$work/c" "
mouse 580 340
key ENTER
until STATE_PATH_ENTRY
wait 1
type \\GAME
key ENTER
until STATE_FILE_ERROR
wait 1
snap $shots/6-bad-path.png
wait 1
snap $shots/7-ask-again.png
key N"

# The data disk taken out while a file is read: the disk prompt, in French.
run disk-prompt "$work/c" "
mouse 580 340
key F
key ENTER
until STATE_PATH_ENTRY
wait 1
key ENTER
until STATE_WAIT_RETRY
snap $shots/8-disk-prompt-french.png
key ESC" "read:*/datadisk/GAME39.DAT:ENOMEDIUM"

kest=$(find "$world/c" -maxdepth 1 -iname kest)
before=$(find "$work/original-c" -maxdepth 1 -iname kest)
# What the installer did, against the game as it was before: files it wrote
# that were not there, files whose content it replaced, and the originals
# it saved.
added=$work/added.txt
replaced=$work/replaced.txt
: >"$added"
: >"$replaced"
(cd "$kest" && find . -type f ! -path './BACK_KES/*' ! -name restkes.bat | sort | sed 's|^\./||') |
    while read -r f; do
        if [ ! -e "$before/$f" ]; then
            echo "$f" >>"$added"
        elif ! cmp -s "$before/$f" "$kest/$f"; then
            echo "$f" >>"$replaced"
        fi
    done
size() { printf '%s bytes' "$(wc -c <"$1" | tr -d ' ')"; }
echo
echo "Installed into $kest (drive C: is $world/c)."
echo "Wrote $(wc -l <"$added" | tr -d ' ') new files:"
pr -4 -t -w 78 "$added" | expand | sed 's/^/  /'
made=$( (cd "$kest" && find . -mindepth 1 -type d ! -name BACK_KES | sort | sed 's|^\./||') |
    while read -r d; do [ -e "$before/$d" ] || printf '%s ' "$d"; done)
[ -z "$made" ] || echo "Made the directories: ${made% }"
echo "Replaced $(wc -l <"$replaced" | tr -d ' ') files of the game:"
while read -r f; do
    printf '  %-22s %s, was %s\n' "$f" "$(size "$kest/$f")" "$(size "$before/$f")"
done <"$replaced"
echo "Saved the originals in BACK_KES: $(cd "$kest/BACK_KES" && ls | paste -sd ' ')"
echo "Wrote restkes.bat, which copies them back:"
sed 's/\r$//; s/^/  /' "$kest/restkes.bat"
steps=$(grep -c '^step' "$work/install.trace")
# The trace's last line: "end complete 1|0 cwd DIR".
ending=$(tail -n 1 "$work/install.trace")
case $ending in
"end complete 1 cwd "*) echo "The installation completed in $steps steps; the installer ended in ${ending#end complete 1 cwd }." ;;
*) echo "The installation did not complete ($steps steps)." ;;
esac
echo "The record of what it added is in $XDG_STATE_HOME/kest-install."
echo
echo "Screens:"
for f in "$shots"/*.png; do echo "  $f"; done

# With a display and someone at the terminal, the real thing: the installer in
# its window, on a fresh drive C: of its own.
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -t 0 ] && [ "${KEST_DEMO_WINDOW:-1}" != 0 ]; then
    echo
    echo "Opening the installer in a window; drive C: is $work/window-c (KEST_DEMO_WINDOW=0 skips this)."
    (cd "$world/disk" && KEST_HOST=sdl KEST_DRIVE_C="$work/window-c" "$build/kest-install") ||
        echo "demo: the window run ended with status $?" >&2
fi
