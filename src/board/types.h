// Basic vocabulary of the engine: squares, bitboards, pieces, colours.
#pragma once

#include <array>
#include <cstdint>

using Bitboard = std::uint64_t;
using Square = int;  // 0..63, square = 8 * rank + file, a1 = 0, h8 = 63

// Piece codes double as layer indexes; the kind of a piece is its code modulo 6.
enum Piece : int {
    WK = 0, WQ = 1, WB = 2, WN = 3, WR = 4, WP = 5,
    BK = 6, BQ = 7, BB = 8, BN = 9, BR = 10, BP = 11,
    EMPTY = 20
};

// Piece kinds, in the order the promotion field and the per-kind tables rely on.
enum PieceKind : int { KING = 0, QUEEN = 1, BISHOP = 2, KNIGHT = 3, ROOK = 4, PAWN = 5 };

constexpr int WHITE = 1;
constexpr int BLACK = 0;
constexpr int NO_COLOR = 2;

// Layer indexes of board_desc beyond the twelve piece layers.
constexpr int WHITE_OCCUPIED_idx = 12;
constexpr int BLACK_OCCUPIED_idx = 13;
constexpr int All_idx = 14;
constexpr int All90R_idx = 15;
constexpr int All45R_idx = 16;
constexpr int All45L_idx = 17;
constexpr int EN_PASS_SQUARE = 18;
constexpr int LAYER_COUNT = 19;

// Castling-right bits of castle_flags; bits 4 and 5 (castled) are never set.
constexpr int W_K_CAS_BIT = 1;
constexpr int W_Q_CAS_BIT = 2;
constexpr int B_K_CAS_BIT = 4;
constexpr int B_Q_CAS_BIT = 8;
constexpr int W_CASTLED_BIT = 16;
constexpr int B_CASTLED_BIT = 32;

constexpr int fileOf(Square s) { return s & 7; }
constexpr int rankOf(Square s) { return s >> 3; }
constexpr Square makeSquare(int file, int rank) { return 8 * rank + file; }
constexpr int kindOf(int piece) { return piece % 6; }
constexpr Bitboard squareBit(Square s) { return Bitboard{1} << s; }
constexpr Square bitScan(Bitboard b) { return b ? Square(__builtin_ctzll(b)) : 0; }  // 0 for an empty set
constexpr int popCount(Bitboard b) { return __builtin_popcountll(b); }

// Material value of each piece kind: the one table every use of piece values starts from.
constexpr int kindValue[6] = {0, 975, 325, 325, 500, 100};

// Material value of each piece code, white positive (material_balance uses these).
constexpr std::array<int, 12> pieceValue = [] {
    std::array<int, 12> values{};
    for (int piece = 0; piece < 12; ++piece) values[piece] = (piece < 6 ? 1 : -1) * kindValue[kindOf(piece)];
    return values;
}();
