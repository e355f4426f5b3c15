#!/usr/bin/env bash
# Compares the speed of two commits on this machine: builds each as its own scripts/build does
# (so a commit whose build is optimised with a profile is timed so; without the benchmark
# programs) and runs the benchmark command, "perft 6" from the initial position and a UCI search
# to a fixed depth alternately, old then new, so that both see the same load. Prints each run,
# the medians and the ratios new/old.
#
#   bench/compare_builds.sh OLD NEW [runs]      (any two git revisions; runs defaults to 5)
#
# The figures are the engine's own: the nodes per second "bench" reports, the seconds "perft 6"
# reports and the milliseconds UCI's last "info nodes" line gives for "go depth 11" after
# 1. e4 e5 2. Nf3, so table allocation and start-up are not timed. Each run is checked for the node total
# and the perft count, so a build that searches a different tree fails the comparison. Builds are
# kept in $COMPARE_DIR (default /tmp/quillmoor-compare) under the commit's hash; the builds use
# every core this script may run on (nproc), the runs are best pinned to one (taskset -c).
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 2 ] || { sed -n '2,13p' "$0" >&2; exit 2; }
runs=${3:-5}
cache=${COMPARE_DIR:-/tmp/quillmoor-compare}
mkdir -p "$cache"

# Builds the revision once, in a tree of its own, with its scripts/build; prints the binary's path.
build_revision() {
    local hash dir
    hash=$(git rev-parse --verify "$1^{commit}")
    dir=$cache/$hash-scripts-build
    if [ ! -x "$dir/build/quillmoor" ]; then
        rm -rf "$dir" && mkdir -p "$dir"
        git archive "$hash" | tar -x -C "$dir"
        bash "$dir/scripts/build" -DQUILLMOOR_BENCHMARKS=OFF > /dev/null
    fi
    echo "$dir/build/quillmoor"
}

# Both commands run in an empty directory, so no configuration file or book changes the tree.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

bench_nps() {
    local out
    out=$(cd "$scratch" && printf 'xboard\nbench\nquit\n' | "$1")
    grep -q 'Nodes searched: 2.28333e+07' <<<"$out" || { echo "$1: bench searched another tree" >&2; exit 1; }
    sed -n 's/^Benchmark completed.* NPS: \([0-9.e+]*\).*/\1/p' <<<"$out"
}
perft_seconds() {
    local out
    out=$(cd "$scratch" && printf 'perft 6\nquit\n' | "$1")
    grep -q '^119060324 time: ' <<<"$out" || { echo "$1: wrong perft 6 count" >&2; exit 1; }
    sed -n 's/^119060324 time: \([0-9.e+-]*\) secs.*/\1/p' <<<"$out"
}
uci_depth_ms() {
    local line ms=
    coproc ENGINE { cd "$scratch" && exec "$1"; }
    printf 'uci\nposition startpos moves e2e4 e7e5 g1f3\ngo depth 11\n' >&"${ENGINE[1]}"
    while IFS= read -r line <&"${ENGINE[0]}"; do
        case $line in
        "info nodes "*) ms=${line##* time } ;;
        bestmove*) break ;;
        esac
    done
    printf 'quit\n' >&"${ENGINE[1]}"
    wait "$ENGINE_PID" || true
    [ -n "$ms" ] || { echo "$1: no UCI search time" >&2; exit 1; }
    echo "$ms"
}
median() { printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

old=$(build_revision "$1")
new=$(build_revision "$2")
old_nps=() new_nps=() old_perft=() new_perft=() old_uci=() new_uci=()
for ((i = 1; i <= runs; i++)); do
    old_nps+=("$(bench_nps "$old")")
    new_nps+=("$(bench_nps "$new")")
    old_perft+=("$(perft_seconds "$old")")
    new_perft+=("$(perft_seconds "$new")")
    old_uci+=("$(uci_depth_ms "$old")")
    new_uci+=("$(uci_depth_ms "$new")")
    printf 'run %d: bench nps old %s new %s; perft 6 s old %s new %s; uci depth 11 ms old %s new %s\n' "$i" \
        "${old_nps[-1]}" "${new_nps[-1]}" "${old_perft[-1]}" "${new_perft[-1]}" "${old_uci[-1]}" "${new_uci[-1]}"
done

on=$(median "${old_nps[@]}") nn=$(median "${new_nps[@]}")
op=$(median "${old_perft[@]}") np=$(median "${new_perft[@]}")
ou=$(median "${old_uci[@]}") nu=$(median "${new_uci[@]}")
# a build whose scripts/build could not record its profile is plain: say so beside the figures
profile_of() { sed -n 's/^QUILLMOOR_PROFILE:STRING=\(.*\)/\1/p' "$(dirname "$1")/CMakeCache.txt" | grep -q use && echo "with profile" || echo "plain"; }
echo "old $1 ($old, $(profile_of "$old")), new $2 ($new, $(profile_of "$new")), $runs runs each, alternating"
# awk, not bc: the engine prints rates as 2.8e+06
awk -v o="$on" -v n="$nn" 'BEGIN { printf "bench nodes per second, medians: old %.4g new %.4g, ratio new/old %.3f\n", o, n, n / o }'
awk -v o="$op" -v n="$np" 'BEGIN { printf "perft 6 seconds, medians: old %.4f new %.4f, speed ratio old/new %.3f\n", o, n, o / n }'
awk -v o="$ou" -v n="$nu" 'BEGIN { printf "UCI time to depth 11 ms, medians: old %.0f new %.0f, speed ratio old/new %.3f\n", o, n, o / n }'
