#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# make lint: clang-tidy, with .clang-tidy's checks and every warning an
# error, over each of our sources that a build compiles, with that build's
# own flags; then the layout check of .clang-format. The fuzz targets are
# compiled only in the clang build of fuzz/, so their flags come from there.
#   scripts/lint.sh BUILD_DIR JOBS
set -eu
build=${1:-build}
jobs=${2:-2}
cd "$(dirname "$0")/.."
for tool in clang-tidy clang-format clang++; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (make deps installs it)"; exit 2; }
done

fuzz_build=build-fuzz
[ -f "$fuzz_build/CMakeCache.txt" ] ||
  cmake -S . -B "$fuzz_build" -DKEST_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# A build configured before the compile database was asked for writes it now.
for dir in "$build" "$fuzz_build"; do
  [ -f "$dir/compile_commands.json" ] || cmake "$dir" >/dev/null
done

# The tree as the builds name it.
top=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")

# The sources of a compile database below the tree (below DIR/ of it, if
# given), one a line, each once.
sources() {  # sources BUILD [DIR]
  grep -o '"file": *"[^"]*"' "$1/compile_commands.json" | sed 's/^"file": *"//; s/"$//' |
    grep -F "$top/${2:-}" | sort -u
}

# Each file's findings are printed whole once its run ends, without the
# count of warnings in headers that are not ours.
tidy() {  # tidy BUILD < FILES
  xargs -d '\n' -P "$jobs" -I{} sh -c \
    'out=$(clang-tidy -p "$0" --quiet "$1" 2>&1) ||
       { printf "%s\n" "$out" | grep -v "^[0-9]* warnings\{0,1\} generated\.$"; exit 1; }' "$1" {}
}
echo "clang-tidy: $(sources "$build" | wc -l) files of $build and $(sources "$fuzz_build" fuzz/ | wc -l) of" \
  "$fuzz_build, $jobs at a time"
status=0
sources "$build" | tidy "$build" || status=1
sources "$fuzz_build" fuzz/ | tidy "$fuzz_build" || status=1
if [ "$status" = 0 ]; then echo "clang-tidy: no findings"; else echo "clang-tidy: findings above"; fi

cmake/check_format.sh . || status=1
exit "$status"
