#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# hardening-check (devscripts), every check of it, on each program given;
# fails when any program lacks a protection. On x86-64 the control-flow
# marks are also looked for in the program's notes, as the loader reads them.
#   hardening_check.sh PROGRAM...
set -eu
command -v hardening-check >/dev/null || { echo "hardening-check is not installed (make deps installs devscripts)"; exit 2; }
status=0
for program in "$@"; do
    hardening-check "$program" || status=1
    case $(uname -m) in x86_64)
        readelf -n "$program" | grep -q 'x86 feature: IBT, SHSTK' ||
            { echo "$program: no IBT/SHSTK property note"; status=1; } ;;
    esac
done
exit "$status"
