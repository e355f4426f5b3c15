#!/usr/bin/env bash
# Usage: bench/threads_speedup.sh [depth] [positions] [threads...]
# Builds the Release benchmark programs in build/ and prints, for each thread count, the time to
# complete the depth (default 11) over the benchmark positions (default all 100) from empty
# tables, the time a position, the speed-up, the node rate and the nodes searched against one
# thread, then the longest stop of an analysis on the most threads. Depth 11 is the depth one
# thread completes in about 2 s (1.4 s a position on the development machine; the "a position"
# column shows it for this one); `bench/threads_speedup.sh 10` gives the shallower depth 10.
# Run it on an otherwise idle machine: every thread wants a core; the nodes against one thread
# (the work the threads repeat) depend least on how idle it is.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build -j "$(nproc)" --target threads_bench > /dev/null
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" && "$OLDPWD/build/threads_bench" "${@:-11}" 2>&1 | grep -v '^WARNING'
