#!/usr/bin/env bash
# Times perft 6 from the initial position: Quillmoor against Debian's stockfish ("go perft 6"),
# the two run alternately so that both see the same load. Prints both medians and the ratio.
#
#   bench/perft_vs_stockfish.sh [build dir] [runs]     (defaults: build, 7)
#
# Quillmoor is timed through its "perft 6" command when the engine has it, otherwise through
# the perft_bench program of the same build dir. Both timings include the program's start-up.
# Each count is found by a grep that reads the whole output (no -q): a reader that leaves early
# would kill the program with SIGPIPE, and pipefail would count that run as a wrong count.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-7}
stockfish=${STOCKFISH:-/usr/games/stockfish}
[ -x "$stockfish" ] || { echo "stockfish not found at $stockfish (apt-get install stockfish)" >&2; exit 1; }

# The engine's own command if it answers "perft 1" with the count of 20.
if printf 'perft 1\nquit\n' | "$build/quillmoor" 2>/dev/null | grep '^20 time: ' > /dev/null; then
    quillmoor() { printf 'perft 6\nquit\n' | "$build/quillmoor" | grep '^119060324 time: ' > /dev/null; }
    how="$build/quillmoor: perft 6"
elif [ -x "$build/perft_bench" ]; then
    quillmoor() {
        "$build/perft_bench" --benchmark_filter='BM_PerftInitial/6$' --benchmark_min_time=0.01 2>/dev/null |
            grep 'nodes=119.06M' > /dev/null
    }
    how="$build/perft_bench: perft(6)"
else
    echo "neither $build/quillmoor with perft nor $build/perft_bench: build first" >&2
    exit 1
fi
stockfish_perft() {
    printf 'position startpos\ngo perft 6\nquit\n' | "$stockfish" | grep '^Nodes searched: 119060324' > /dev/null
}

# Wall time of one call in seconds; fails if the command's count was wrong.
timed() {
    local start=$EPOCHREALTIME
    "$@" || { echo "wrong perft count from $1" >&2; exit 1; }
    echo "$EPOCHREALTIME - $start" | bc -l
}

q=() s=()
for ((i = 0; i < runs; i++)); do
    q+=("$(timed quillmoor)")
    s+=("$(timed stockfish_perft)")
done

median() { printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
qm=$(median "${q[@]}")
sm=$(median "${s[@]}")
echo "runs: $runs, alternating ($how; $stockfish: go perft 6)"
printf 'quillmoor median: %.3f s\n' "$qm"
printf 'stockfish median: %.3f s\n' "$sm"
printf 'ratio quillmoor/stockfish: %.2f\n' "$(echo "$qm / $sm" | bc -l)"
