// Castling with king and rook on any starting files: the squares of each castling of a game,
// the rights a move keeps and the key terms of the rights.
#pragma once

#include <array>
#include <cstdint>

#include "board/move.h"
#include "board/types.h"

// A colour's two castlings, in the order the generator lists them.
constexpr int KING_SIDE = 0;
constexpr int QUEEN_SIDE = 1;

// The right bit of a colour's castling on a side.
constexpr int castlingRight(int colour, int side) {
    return (colour == WHITE ? W_K_CAS_BIT : B_K_CAS_BIT) << side;
}

// The squares from a to b, both included, on one rank.
constexpr Bitboard rankSpan(Square a, Square b) {
    const Square low = a < b ? a : b, high = a < b ? b : a;
    Bitboard span = 0;
    for (Square s = low; s <= high; ++s) span |= squareBit(s);
    return span;
}

// One castling: the king goes from kingFrom to the g- or c-file, the rook from rookFrom to the
// f- or d-file; either may stay where it is.
struct Castling {
    Square kingFrom, kingTo, rookFrom, rookTo;
    Bitboard mustBeEmpty;  // the squares king and rook pass or land on, bar the two themselves
    Bitboard kingPath;     // the king's square and those it crosses; its destination is tested as any move's
};

// A castling's move: the king's from-square and destination, with the kind of its side.
constexpr Move castlingMove(const Castling& c, int colour, int side) {
    return makeMoveValue(c.kingFrom, c.kingTo, colour == WHITE ? WK : BK, side == KING_SIDE ? KING_CASTLE : QUEEN_CASTLE);
}

constexpr Castling makeCastling(Square kingFrom, Square rookFrom, int side) {
    const Square backRank = kingFrom & 56;
    const Square kingTo = backRank + (side == KING_SIDE ? 6 : 2), rookTo = backRank + (side == KING_SIDE ? 5 : 3);
    const Bitboard pieces = squareBit(kingFrom) | squareBit(rookFrom);
    const Bitboard kingPath = (rankSpan(kingFrom, kingTo) & ~squareBit(kingTo)) | squareBit(kingFrom);
    return {kingFrom, kingTo, rookFrom, rookTo, (rankSpan(kingFrom, kingTo) | rankSpan(rookFrom, rookTo)) & ~pieces,
            kingPath};
}

// The castlings of a game, set with its position: the orthodox ones unless a Chess960 set-up
// placed king and rooks elsewhere.
struct CastlingSetup {
    Castling castlings[2][2] = {// [colour][KING_SIDE, QUEEN_SIDE]
                                {makeCastling(60, 63, KING_SIDE), makeCastling(60, 56, QUEEN_SIDE)},
                                {makeCastling(4, 7, KING_SIDE), makeCastling(4, 0, QUEEN_SIDE)}};
    // The rights a move from or to the square keeps: a castling rook's square drops its right.
    std::array<std::uint8_t, 64> rightsKept = [] {
        std::array<std::uint8_t, 64> kept{};
        kept.fill(0xFF);
        kept[0] = std::uint8_t(~W_Q_CAS_BIT);
        kept[7] = std::uint8_t(~W_K_CAS_BIT);
        kept[56] = std::uint8_t(~B_Q_CAS_BIT);
        kept[63] = std::uint8_t(~B_K_CAS_BIT);
        return kept;
    }();
    // Added to the key of each castle_flags value: the rook squares of its rights off the
    // corners, so that rights to other rooks never share a key with orthodox ones. All 0 for
    // orthodox castling.
    std::array<std::uint64_t, 16> rookKeys{};
    bool shredderFen = false;  // the castling field was read with file letters only, and is written so
};

// The castlings of kings and rooks on these squares; a right that is not given (a rook square
// of -1) keeps its orthodox squares and is never used.
CastlingSetup castlingSetup(const Square (&kings)[2], const Square (&rooks)[2][2]);
