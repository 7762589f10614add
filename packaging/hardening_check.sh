#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# hardening-check (devscripts) on each program given; fails on the first
# that lacks a protection. Control-flow marks reach a program only when
# every object it is linked from has them: where the C library's start files
# lack them (Debian 12's do), no program built here can carry them, and that
# one check is left out, saying so.
#   hardening_check.sh PROGRAM...
set -eu
command -v hardening-check >/dev/null || { echo "hardening-check is not installed (make deps installs devscripts)"; exit 2; }
options=
start_file=$(${CXX:-c++} -print-file-name=crt1.o)
if ! readelf -n "$start_file" 2>/dev/null | grep -q 'x86 feature: IBT, SHSTK'; then
    case $(uname -m) in x86_64 | i?86)
        options=--nocfprotection
        echo "control-flow protection not checked: $start_file carries no IBT/SHSTK mark" ;;
    esac
fi
status=0
for program in "$@"; do
    hardening-check $options "$program" || status=1
done
exit "$status"
