#include "movegen/legal.h"

#include <vector>

#include "board/makemove.h"
#include "movegen/attacks.h"
#include "movegen/generate.h"

void legalMoves(MoveList& list) {
    MoveList pseudo;
    generateMoves(pseudo);
    for (std::uint32_t i = 0; i < pseudo.count; ++i) {
        makeMove(pseudo.moves[i]);
        if (!moverInCheck()) list.add(pseudo.moves[i]);
        unmakeMove();
    }
}

std::uint64_t perft(int depth) {
    if (moverInCheck()) return 0;
    // A depth below 0 would never reach the leaves; it counts as 0.
    if (depth <= 0) return 1;
    MoveList moves;
    generateMoves(moves);
    std::uint64_t total = 0;
    if (depth == 1) {
        // One level above the leaves each legal move is one path (a leaf reached by a legal
        // move counts 1), so the leaves are not entered.
        for (std::uint32_t i = 0; i < moves.count; ++i) {
            makeMove(moves.moves[i]);
            total += !moverInCheck();
            unmakeMove();
        }
        return total;
    }
    for (std::uint32_t i = 0; i < moves.count; ++i) {
        makeMove(moves.moves[i]);
        total += perft(depth - 1);
        unmakeMove();
    }
    return total;
}

bool gameEnded() {
    std::vector<Move> moves;
    if (!generateMoveVector(moves)) return true;
    for (Move m : moves) {
        makeMove(m);
        const bool legal = !moverInCheck();
        unmakeMove();
        if (legal) return false;
    }
    return true;
}
