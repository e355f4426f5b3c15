#include "eval/see.h"

#include "board/layout.h"
#include "board/position.h"
#include "movegen/attacks.h"

namespace {

// The side's cheapest capture on s on these layers; the side is a constant, so that each
// piece code and move field is one.
template <int Side>
Move cheapestCapture(const Layers& layers, Square s) {
    constexpr int own = Side == WHITE ? 0 : 6;
    const auto capture = [s](Bitboard attackers, int piece) {
        return makeMoveValue(bitScan(attackers), s, piece, CAPTURE);
    };
    if (const Bitboard b = layers[WP + own] & pawnAttacks[Side ^ 1][s]) {
        const bool lastRank = rankOf(s) == 0 || rankOf(s) == 7;
        return lastRank ? makeMoveValue(bitScan(b), s, WP + own, CAPTURE_PROMOTION, QUEEN) : capture(b, WP + own);
    }
    if (const Bitboard b = layers[WN + own] & knightAttacks[s]) return capture(b, WN + own);
    // each line looked up once, and only when a slider stands on it at all
    const Bitboard queens = layers[WQ + own];
    const Bitboard diagonal = (bishopRays[s] & (layers[WB + own] | queens)) ? bishopAttacks(layers, s) : 0;
    if (const Bitboard b = layers[WB + own] & diagonal) return capture(b, WB + own);
    const Bitboard straight = (rookRays[s] & (layers[WR + own] | queens)) ? rookAttacks(layers, s) : 0;
    if (const Bitboard b = layers[WR + own] & straight) return capture(b, WR + own);
    if (const Bitboard b = queens & (diagonal | straight)) return capture(b, WQ + own);
    if (const Bitboard b = layers[WK + own] & kingAttacks[s]; b && !attackedBy(layers, s, Side ^ 1, Side))
        return capture(b, WK + own);
    return NO_MOVE;
}

// The capturing piece of side leaves its square.
void takeOff(Layers& layers, int side, int piece, Square from) {
    layers[piece] ^= squareBit(from);
    layers[side == WHITE ? WHITE_OCCUPIED_idx : BLACK_OCCUPIED_idx] ^= squareBit(from);
    layers[All_idx] ^= squareBit(from);
    layers[All90R_idx] ^= bit90R[from];
    layers[All45R_idx] ^= bit45R[from];
    layers[All45L_idx] ^= bit45L[from];
}

// The exchange on s, played on a copy of the layers: each capture only takes its piece off its
// square, since s stays occupied and what stands on s never attacks s, which is all the next
// attacker search reads. victim is the piece on s; Side captures first.
template <int Side>
int exchangeOn(Layers& layers, Square s, int victim) {
    const Move m = cheapestCapture<Side>(layers, s);
    if (m == NO_MOVE) return 0;
    const int piece = movePiece(m);
    takeOff(layers, Side, piece, moveFrom(m));
    const int arriving = isPromotion(m) ? WQ + (Side == WHITE ? 0 : 6) : piece;
    const int reply = exchangeOn<Side ^ 1>(layers, s, arriving);
    return reply > 0 ? 0 : SeeValue[victim] - reply;
}

int exchangeOn(Layers& layers, int side, Square s, int victim) {
    return side == WHITE ? exchangeOn<WHITE>(layers, s, victim) : exchangeOn<BLACK>(layers, s, victim);
}

}  // namespace

Move leastValuableAttacker(const Position& pos, Square s) {
    return pos.moving_side == WHITE ? cheapestCapture<WHITE>(pos.board_desc, s) : cheapestCapture<BLACK>(pos.board_desc, s);
}

// The same value as playing each capture with makeMove and taking it back, without the copies
// of the whole position those cost.
int staticExchange(Position& pos, Square s) {
    Layers layers = pos.board_desc;
    return exchangeOn(layers, pos.moving_side, s, pos.mb[s]);
}

int exchangeAfterCapture(const Position& pos, Move m) {
    Layers layers = pos.board_desc;
    takeOff(layers, pos.moving_side, movePiece(m), moveFrom(m));
    const int arriving = isPromotion(m) ? movePromotion(m) + (pos.moving_side == WHITE ? 0 : 6) : movePiece(m);
    return exchangeOn(layers, pos.moving_side ^ 1, moveTo(m), arriving);
}

int seeCommandValue(Position& pos, int square) {
    if (square < 0 || square > 63 || colorOf(pos.mb[square]) != (pos.moving_side ^ 1)) return 0;
    return staticExchange(pos, square);
}
