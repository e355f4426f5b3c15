#!/usr/bin/env bash
# Usage: bench/threads_user_speedup.sh [options of bench/threads_user_speedup.py]
# Builds the Release engine in build/ and times, through the binary as an interface drives it, the
# first thinking line of depth 11 on 1, 4 and 8 threads over the first 50 benchmark positions: a
# process per position in a scratch directory whose Quillmoor.cfg sets the threads, for analysis
# ("analyze") and for the engine's own move ("sd 11" and "go"); the counts take each position in
# turn. The own move keeps the engine's own clock unless --clock gives one, e.g. --clock "st 60",
# so that one thread reaches the depth in every position. Prints summed times and their ratios
# against one thread. Run it on an otherwise idle machine, pinned if need be (taskset -c 0-8 ...).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build -j "$(nproc)" --target quillmoor > /dev/null
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
python3 bench/threads_user_speedup.py build/quillmoor "$@"
