# SPDX-License-Identifier: GPL-2.0-or-later
# Sourced by the packaging tests: run_installed BIN_DIR WORK makes a demo world
# in WORK with BIN_DIR's kest-mkdemo and installs the data disk into it with
# BIN_DIR's kest-install, headless, to the end screen. Fails unless the
# installation completed, the programs speak French under a French locale
# and kest-install loads its modules.
run_installed() {
    bin=$1
    work=$2
    "$bin/kest-mkdemo" "$work/world" || fail "$bin/kest-mkdemo could not write a world"
    cat >"$work/script" <<'SCRIPT'
key ENTER
until STATE_PATH_ENTRY
wait 1
key ENTER
until STATE_FINISHED
wait 1
key ESC
SCRIPT
    status=0
    (cd "$work/world/disk" &&
        env -u DISPLAY -u WAYLAND_DISPLAY KEST_HOST=headless KEST_DRIVE_C="$work/world/c" \
            KEST_SCRIPT="$work/script" KEST_TRACE="$work/trace" "$bin/kest-install" \
            >"$work/out" 2>"$work/err") || status=$?
    [ "$status" -eq 0 ] || fail "$bin/kest-install ended with status $status: $(cat "$work/err")"
    tail -n 1 "$work/trace" | grep -q '^end complete 1 ' ||
        fail "$bin/kest-install did not complete: $(tail -n 1 "$work/trace")"
    [ -f "$work/world/c/KEST/restkes.bat" ] || fail "no restkes.bat after the installation"
    # The installed programs find their own French catalogue.
    env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=fr_FR.UTF-8 "$bin/kest-restore" --help >"$work/help" ||
        fail "$bin/kest-restore --help failed"
    grep -q '^utilisation : kest-restore ' "$work/help" || fail "$bin/kest-restore --help is not French: $(head -n 1 "$work/help")"
    # The installed programs find their modules: the window's start runs (and
    # finds no display there), and libarchive reads a zip and finds it damaged.
    # SDL's start keeps allocations of the desktop's libraries (D-Bus), which a
    # sanitizer build's leak check would blame on the program.
    status=0
    env -u WAYLAND_DISPLAY -u KEST_SCRIPT DISPLAY=:97 KEST_HOST=sdl KEST_DRIVE_C="$work/world/c" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        "$bin/kest-install" >/dev/null 2>"$work/err" || status=$?
    [ "$status" -eq 2 ] && grep -q '^kest-install: KEST_HOST=sdl: no display to open a window on (' "$work/err" ||
        fail "$bin/kest-install did not load its window module (status $status): $(cat "$work/err")"
    printf 'PK\003\004 not a zip at all, cut short\n' >"$work/disk.zip"
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY KEST_HOST=batch KEST_DRIVE_C="$work/world/c" \
        "$bin/kest-install" "$work/disk.zip" >/dev/null 2>"$work/err" || status=$?
    [ "$status" -eq 2 ] && grep -q 'damaged' "$work/err" && ! grep -q 'cannot be read: ' "$work/err" ||
        fail "$bin/kest-install did not read a zip with its archive module (status $status): $(cat "$work/err")"
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
