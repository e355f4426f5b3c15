#include "eval/see.h"

#include "board/makemove.h"
#include "board/position.h"
#include "movegen/attacks.h"

const int SeeValue[12] = {0, 9, 3, 3, 5, 1, 0, 9, 3, 3, 5, 1};

Move leastValuableAttacker(Square s) {
    const int own = moving_side == WHITE ? 0 : 6;
    const auto capture = [s](Bitboard attackers, int piece) {
        return makeMoveValue(bitScan(attackers), s, piece, CAPTURE);
    };
    if (const Bitboard b = board_desc[WP + own] & pawnAttacks[moving_side ^ 1][s]) {
        const bool lastRank = rankOf(s) == 0 || rankOf(s) == 7;
        return lastRank ? makeMoveValue(bitScan(b), s, WP + own, CAPTURE_PROMOTION, QUEEN) : capture(b, WP + own);
    }
    if (const Bitboard b = board_desc[WN + own] & knightAttacks[s]) return capture(b, WN + own);
    if (const Bitboard b = board_desc[WB + own] & bishopAttacks(s)) return capture(b, WB + own);
    if (const Bitboard b = board_desc[WR + own] & rookAttacks(s)) return capture(b, WR + own);
    if (const Bitboard b = board_desc[WQ + own] & queenAttacks(s)) return capture(b, WQ + own);
    if (const Bitboard b = board_desc[WK + own] & kingAttacks[s]; b && !isAttacked(s)) return capture(b, WK + own);
    return NO_MOVE;
}

int staticExchange(Square s) {
    const Move m = leastValuableAttacker(s);
    if (m == NO_MOVE) return 0;
    const int captured = mb[s];
    makeMove(m);
    const int reply = staticExchange(s);
    unmakeMove();
    return reply > 0 ? 0 : SeeValue[captured] - reply;
}

int seeCommandValue(int square) {
    if (square < 0 || square > 63 || colorOf(mb[square]) != (moving_side ^ 1)) return 0;
    return staticExchange(square);
}
