#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Every C++ file of ours is laid out as .clang-format says; the formatter
# prints each line it would change.
#   check_format.sh SOURCE_DIR
cd "$1" || exit 2
. cmake/project_files.sh
command -v clang-format >/dev/null || { echo "clang-format is not installed (make deps installs it)"; exit 2; }
if ! project_files '*.cpp' '*.h' | xargs -n 50 -P 4 clang-format --dry-run -Werror 2>&1; then
    echo "files differ from .clang-format: clang-format -i FILE... lays them out"
    exit 1
fi
echo "every C++ file follows .clang-format"
