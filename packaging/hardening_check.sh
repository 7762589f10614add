#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# hardening-check (devscripts), every check of it, on each program or module
# given; fails when any lacks a protection. On x86-64 the control-flow marks
# are also looked for in the notes, as the loader reads them.
# A module's only fortifiable calls may be the copies and fills that the
# compiler writes inline for the C++ library (memcpy, memmove, memset), which
# no _FORTIFY_SOURCE wrapper ever sees; hardening-check then finds no
# protected call and says no. Only then, and only for a shared object, is the
# fortify verdict left out; every other check still holds.
#   hardening_check.sh FILE...
set -eu
command -v hardening-check >/dev/null || { echo "hardening-check is not installed (make deps installs devscripts)"; exit 2; }
status=0
for program in "$@"; do
    if ! out=$(hardening-check "$program" 2>&1); then
        verbose=$(hardening-check --verbose "$program" 2>&1 || true)
        unprotected=$(printf '%s\n' "$verbose" | sed -n 's/^[[:space:]]*unprotected: //p' | LC_ALL=C sort -u | tr '\n' ' ')
        if printf '%s\n' "$out" | grep -q 'regular shared library' &&
            printf '%s\n' "$out" | grep -q 'Fortify Source functions: no, only unprotected functions found' &&
            [ -n "$unprotected" ] && [ -z "$(printf '%s' "$unprotected" | tr ' ' '\n' | grep -vx -e memcpy -e memmove -e memset -e '')" ] &&
            out=$(hardening-check --nofortify "$program" 2>&1); then
            out="$out
 (fortify left out: only the compiler's inline $unprotected)"
        else
            status=1
        fi
    fi
    printf '%s\n' "$out"
    case $(uname -m) in x86_64)
        readelf -n "$program" | grep -q 'x86 feature: IBT, SHSTK' ||
            { echo "$program: no IBT/SHSTK property note"; status=1; } ;;
    esac
done
exit "$status"
