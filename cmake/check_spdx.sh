#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Every file of ours names its licence in its first line (after a script's
# #! line), in the comment form of its language, so that a file copied out
# of the tree still says under what terms.
#   check_spdx.sh SOURCE_DIR
cd "$1" || exit 2
. cmake/project_files.sh
tag='SPDX-License-Identifier: GPL-2.0-or-later'
status=0
check() {  # check EXPECTED_LINE FILE...
    expected=$1
    shift
    for file in "$@"; do
        first=$(head -n 1 "$file")
        case "$first" in '#!'*) first=$(sed -n 2p "$file") ;; esac
        if [ "$first" != "$expected" ]; then
            echo "$file: the first line is not: $expected"
            status=1
        fi
    done
}
check "// $tag" $(project_files '*.cpp' '*.h' '*.h.in')
check "# $tag" $(project_files '*.sh' '*.cmake' '*CMakeLists.txt' Makefile .ci/run)
check ".\\\" $tag" $(project_files 'doc/*.in')
[ "$status" = 0 ] && echo "every source file names its licence"
exit "$status"
