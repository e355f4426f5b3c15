#include "eval/see.h"

#include "board/makemove.h"
#include "board/position.h"
#include "movegen/attacks.h"

Move leastValuableAttacker(const Position& pos, Square s) {
    const int own = pos.moving_side == WHITE ? 0 : 6;
    const auto capture = [s](Bitboard attackers, int piece) {
        return makeMoveValue(bitScan(attackers), s, piece, CAPTURE);
    };
    if (const Bitboard b = pos.board_desc[WP + own] & pawnAttacks[pos.moving_side ^ 1][s]) {
        const bool lastRank = rankOf(s) == 0 || rankOf(s) == 7;
        return lastRank ? makeMoveValue(bitScan(b), s, WP + own, CAPTURE_PROMOTION, QUEEN) : capture(b, WP + own);
    }
    if (const Bitboard b = pos.board_desc[WN + own] & knightAttacks[s]) return capture(b, WN + own);
    if (const Bitboard b = pos.board_desc[WB + own] & bishopAttacks(pos.board_desc, s)) return capture(b, WB + own);
    if (const Bitboard b = pos.board_desc[WR + own] & rookAttacks(pos.board_desc, s)) return capture(b, WR + own);
    if (const Bitboard b = pos.board_desc[WQ + own] & queenAttacks(pos.board_desc, s)) return capture(b, WQ + own);
    if (const Bitboard b = pos.board_desc[WK + own] & kingAttacks[s]; b && !isAttacked(pos, s))
        return capture(b, WK + own);
    return NO_MOVE;
}

int staticExchange(Position& pos, Square s) {
    const Move m = leastValuableAttacker(pos, s);
    if (m == NO_MOVE) return 0;
    const int captured = pos.mb[s];
    makeMove(pos, m);
    const int reply = staticExchange(pos, s);
    unmakeMove(pos);
    return reply > 0 ? 0 : SeeValue[captured] - reply;
}

int seeCommandValue(Position& pos, int square) {
    if (square < 0 || square > 63 || colorOf(pos.mb[square]) != (pos.moving_side ^ 1)) return 0;
    return staticExchange(pos, square);
}
