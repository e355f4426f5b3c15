// Module eval: static exchange evaluation in pawn units.
#pragma once

#include <array>

#include "board/move.h"
#include "board/position.h"

// Exchange values in whole pawns, by piece code: K 0, Q 9, B 3, N 3, R 5, P 1 for both colours.
inline constexpr std::array<int, 12> SeeValue = [] {
    std::array<int, 12> values{};
    for (int piece = 0; piece < 12; ++piece) values[piece] = kindValue[kindOf(piece)] / kindValue[PAWN];
    return values;
}();

Move leastValuableAttacker(const Position& pos, Square s);    // the side to move's cheapest capture on s, or 0
int staticExchange(Position& pos, Square s);            // >= 0; the position is left exactly as it was
// staticExchange on the target of the capture m once m is made, found without making it; m is
// not en passant, whose taken pawn stands off the target.
int exchangeAfterCapture(const Position& pos, Move m);
// The "see " command's value: 0 for a number outside 0..63 or a square that holds no piece
// of the side not to move, otherwise staticExchange of the square.
int seeCommandValue(Position& pos, int square);
