// The packed 32-bit move and the fixed-size move list.
#pragma once

#include <cstdint>

#include "board/types.h"

// bits 0-5 from, 6-11 to, 12-15 piece, 16-20 kind flags, 21-23 promotion kind, 24-31 order key
using Move = std::uint32_t;

constexpr Move NO_MOVE = 0;
constexpr Move NULL_MOVE_TEXT = 0xFFFFFFFF;  // also written as "null" by the notation

// Kind flags.
constexpr int PROMOTION_FLAG = 1;
constexpr int CAPTURE_FLAG = 2;
constexpr int EN_PASSANT_FLAG = 4;
constexpr int QUEEN_CASTLE_FLAG = 8;
constexpr int KING_CASTLE_FLAG = 16;

// The kinds the generators produce.
constexpr int QUIET = 0;
constexpr int PROMOTION = 1;
constexpr int CAPTURE = 2;
constexpr int CAPTURE_PROMOTION = 3;
constexpr int EN_PASSANT = 6;
constexpr int QUEEN_CASTLE = 8;
constexpr int KING_CASTLE = 16;

constexpr Move makeMoveValue(Square from, Square to, int piece, int kind, int promotion = 0) {
    return Move(from) | Move(to) << 6 | Move(piece) << 12 | Move(kind) << 16 | Move(promotion) << 21;
}
constexpr Square moveFrom(Move m) { return Square(m & 63); }
constexpr Square moveTo(Move m) { return Square((m >> 6) & 63); }
constexpr int movePiece(Move m) { return int((m >> 12) & 15); }
constexpr int moveKind(Move m) { return int((m >> 16) & 31); }
constexpr int movePromotion(Move m) { return int((m >> 21) & 7); }
constexpr int moveOrderKey(Move m) { return int(m >> 24); }
constexpr Move withOrderKey(Move m, int key) { return (m & 0xFFFFFF) | Move(key) << 24; }
constexpr Move moveBits(Move m) { return m & 0xFFFFFF; }  // the move without its order key
constexpr bool isCapture(Move m) { return (m >> 16) & CAPTURE_FLAG; }
constexpr bool isPromotion(Move m) { return (m >> 16) & PROMOTION_FLAG; }

constexpr int MAX_MOVES = 275;

struct MoveList {
    std::uint32_t count = 0;
    Move moves[MAX_MOVES];
    void add(Move m) { if (count < MAX_MOVES) moves[count++] = m; }
};

// Whether the list holds the move, order keys aside.
inline bool listHolds(const MoveList& list, Move m) {
    for (std::uint32_t i = 0; i < list.count; ++i)
        if (moveBits(list.moves[i]) == moveBits(m)) return true;
    return false;
}
