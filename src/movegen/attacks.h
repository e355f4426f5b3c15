// Leaper tables, rotated-bitboard slider tables and the attack tests built on them.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/types.h"

extern const std::uint32_t layout90R[64];  // layout position -> square
extern const std::uint32_t layout45R[64];
extern const std::uint32_t layout45L[64];
extern std::uint32_t rot90[64];            // square -> layout position
extern std::uint32_t rot45R[64];
extern std::uint32_t rot45L[64];
extern Bitboard bit[64];                   // 1 << s
extern Bitboard bit90R[64];                // the square's bit in each layout
extern Bitboard bit45R[64];
extern Bitboard bit45L[64];
extern std::uint64_t rankShift[64];
extern std::uint64_t diagShift[64];
extern std::uint8_t diagMask[64];
extern Bitboard kingAttacks[64];
extern Bitboard knightAttacks[64];
extern Bitboard rankAttacks[64][64];       // [square][occupancy index]
extern Bitboard fileAttacks[64][64];       // [90-degree position][occupancy index]
extern Bitboard diag45RAttacks[64][64];    // [a1-h8 position][occupancy index]
extern Bitboard diag45LAttacks[64][64];    // [a8-h1 position][occupancy index]
extern Bitboard pawnPush[2][64];           // [colour][square]
extern Bitboard pawnDoublePush[2][64];
extern Bitboard pawnAttacks[2][64];

void initTables();   // seeds rand with the time, builds every table, then initKeys

// Reach along each line through s: the squares up to and including the first occupied one.
inline Bitboard rankReach(Square s) { return rankAttacks[s][(board_desc[All_idx] >> rankShift[s]) & 63]; }
inline Bitboard fileReach(Square s) {
    const std::uint32_t p = rot90[s];
    return fileAttacks[p][(board_desc[All90R_idx] >> rankShift[p]) & 63];
}
// Only the one-square diagonal of a8 has a shift of 64; its mask is 0, so taking the shift
// modulo 64 reads index 0 there without shifting by 64.
inline Bitboard a1h8Reach(Square s) {
    const std::uint32_t q = rot45R[s];
    return diag45RAttacks[q][(board_desc[All45R_idx] >> (diagShift[q] & 63)) & diagMask[q]];
}
inline Bitboard a8h1Reach(Square s) {
    const std::uint32_t r = rot45L[s];
    return diag45LAttacks[r][(board_desc[All45L_idx] >> (diagShift[r] & 63)) & diagMask[r]];
}
inline Bitboard rookAttacks(Square s) { return rankReach(s) | fileReach(s); }
inline Bitboard bishopAttacks(Square s) { return a1h8Reach(s) | a8h1Reach(s); }
inline Bitboard queenAttacks(Square s) { return rookAttacks(s) | bishopAttacks(s); }
inline Square bitScan(Bitboard b) { return b ? Square(__builtin_ctzll(b)) : 0; }
inline int popCount(Bitboard b) { return __builtin_popcountll(b); }

// Whether a piece of colour attacker attacks s, where a piece of colour defender would stand.
inline bool attackedBy(Square s, int attacker, int defender) {
    const int base = attacker == WHITE ? WK : BK;
    return (knightAttacks[s] & board_desc[base + KNIGHT]) || (kingAttacks[s] & board_desc[base + KING]) ||
           (pawnAttacks[defender][s] & board_desc[base + PAWN]) ||
           (rookAttacks(s) & (board_desc[base + ROOK] | board_desc[base + QUEEN])) ||
           (bishopAttacks(s) & (board_desc[base + BISHOP] | board_desc[base + QUEEN]));
}

bool isAttacked(Square s);   // a piece of the side not to move attacks s
bool inCheck();              // the side to move's king is attacked
bool moverInCheck();         // the side that just moved left its king attacked
