#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Sourced by the tree's checks: project_files PATTERN... prints the project's
# files whose names match a shell pattern, one a line, relative to the
# current directory, the top of the tree. In a git checkout of the tree those
# are the tracked files (a build tree or a stray file is none of ours);
# otherwise, an unpacked tarball say, every file outside the build directories.
project_files() {
    if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
        git ls-files -- "$@"
    else
        for pattern in "$@"; do
            find . -path ./.git -prune -o -path './build*' -prune -o -type f -path "./$pattern" -print
        done | sed 's#^\./##' | sort -u
    fi
}
