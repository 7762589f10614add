#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the fuzz targets with clang and runs each for SECONDS, all at once.
# Each target starts from its seeds in fuzz/corpus/ and grows a working corpus
# in the build directory; a crash leaves its input in BUILD/artifacts/TARGET/
# and fails the run. fuzz/TARGET.flags, when present, adds libFuzzer flags.
#   scripts/fuzz.sh BUILD_DIR SECONDS
set -eu
build=${1:-build-fuzz}
seconds=${2:-60}
cd "$(dirname "$0")/.."
[ -f "$build/CMakeCache.txt" ] ||
  cmake -S . -B "$build" -DKEST_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "${FUZZ_JOBS:-6}"
# Absolute paths: some targets work in a directory of their own.
case $build in /*) ;; *) build=$PWD/$build ;; esac

pids=""
for target in $(cat "$build/fuzz_targets.txt"); do
  work="$build/corpus-work/$target"
  artifacts="$build/artifacts/$target"
  mkdir -p "$work" "$artifacts"
  # A target's own libFuzzer flags, e.g. a larger memory limit.
  flags=$(cat "fuzz/$target.flags" 2>/dev/null || true)
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 $flags \
    -artifact_prefix="$artifacts/" "$work" "$PWD/fuzz/corpus/$target" \
    >"$build/fuzz-$target.log" 2>&1 &
  pids="$pids $!:$target"
done

failed=0
for entry in $pids; do
  pid=${entry%%:*}
  target=${entry#*:}
  if wait "$pid"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-$target.log" | grep -o '[0-9]*$' || echo '?')
    echo "fuzz $target: ok, $runs runs in ${seconds}s"
  else
    echo "fuzz $target: FAILED, see $build/fuzz-$target.log and $build/artifacts/$target/"
    tail -n 30 "$build/fuzz-$target.log"
    failed=1
  fi
done
exit $failed
