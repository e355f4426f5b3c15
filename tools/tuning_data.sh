#!/usr/bin/env bash
# Developer tool: turns the games of scripts/match runs into the tuner's input, one game a line:
# the result for White (1, 0.5 or 0), then the moves in coordinate notation as the engines sent
# them (book moves included). Games without a result are left out.
#
#   tools/tuning_data.sh build/match/DIR... > games.txt
set -euo pipefail
[ $# -ge 1 ] || { sed -n '2,6p' "$0" >&2; exit 2; }
for dir in "$@"; do
    for run in "$dir"/run-*; do
        [ -f "$run/games.pgn" ] && [ -f "$run/debug.log" ] || continue
        result=$(sed -n 's/^\[Result "\(.*\)"\]$/\1/p' "$run/games.pgn" | head -1)
        case "$result" in
            1-0) score=1 ;;
            0-1) score=0 ;;
            1/2-1/2) score=0.5 ;;
            *) continue ;;
        esac
        moves=$(sed -n 's/^[0-9]* <\(first \|second\): move \([a-h][1-8][a-h][1-8][qrbn]\?\)$/\2/p' "$run/debug.log" | tr '\n' ' ')
        [ -n "$moves" ] && echo "$score $moves"
    done
done
