// Leaper tables, rotated-bitboard slider tables and the attack tests built on them.
#pragma once

#include <cstdint>

#include "board/layout.h"
#include "board/position.h"
#include "board/types.h"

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
extern Bitboard rookRays[64];              // the squares a rook on the square reaches on an empty board
extern Bitboard bishopRays[64];            // the same for a bishop

void initTables();   // seeds rand with the time, builds every table, then initKeys

// Reach along each line through s on the occupancy of the layers: the squares up to and
// including the first occupied one.
inline Bitboard rankReach(const Layers& layers, Square s) {
    return rankAttacks[s][(layers[All_idx] >> rankShift[s]) & 63];
}
inline Bitboard fileReach(const Layers& layers, Square s) {
    const std::uint32_t p = rot90[s];
    return fileAttacks[p][(layers[All90R_idx] >> rankShift[p]) & 63];
}
// Only the one-square diagonal of a8 has a shift of 64; its mask is 0, so taking the shift
// modulo 64 reads index 0 there without shifting by 64.
inline Bitboard a1h8Reach(const Layers& layers, Square s) {
    const std::uint32_t q = rot45R[s];
    return diag45RAttacks[q][(layers[All45R_idx] >> (diagShift[q] & 63)) & diagMask[q]];
}
inline Bitboard a8h1Reach(const Layers& layers, Square s) {
    const std::uint32_t r = rot45L[s];
    return diag45LAttacks[r][(layers[All45L_idx] >> (diagShift[r] & 63)) & diagMask[r]];
}
inline Bitboard rookAttacks(const Layers& layers, Square s) { return rankReach(layers, s) | fileReach(layers, s); }
inline Bitboard bishopAttacks(const Layers& layers, Square s) { return a1h8Reach(layers, s) | a8h1Reach(layers, s); }
inline Bitboard queenAttacks(const Layers& layers, Square s) {
    return rookAttacks(layers, s) | bishopAttacks(layers, s);
}

// Whether a piece of colour attacker attacks s, where a piece of colour defender would stand.
// A slider's lines are looked up only when one stands on them at all.
inline bool attackedBy(const Layers& layers, Square s, int attacker, int defender) {
    const int base = attacker == WHITE ? WK : BK;
    const Bitboard straight = layers[base + ROOK] | layers[base + QUEEN];
    const Bitboard diagonal = layers[base + BISHOP] | layers[base + QUEEN];
    return (knightAttacks[s] & layers[base + KNIGHT]) || (kingAttacks[s] & layers[base + KING]) ||
           (pawnAttacks[defender][s] & layers[base + PAWN]) ||
           ((rookRays[s] & straight) && (rookAttacks(layers, s) & straight)) ||
           ((bishopRays[s] & diagonal) && (bishopAttacks(layers, s) & diagonal));
}

// Whether a piece of colour attacker attacks any of the squares: what the attacker's attack map
// would tell of them, without building it.
inline bool anyAttackedBy(const Layers& layers, Bitboard squares, int attacker) {
    for (; squares; squares &= squares - 1)
        if (attackedBy(layers, Square(__builtin_ctzll(squares)), attacker, attacker ^ 1)) return true;
    return false;
}

bool isAttacked(const Position& pos, Square s);  // a piece of the side not to move attacks s
bool inCheck(const Position& pos);               // the side to move's king is attacked
bool moverInCheck(const Position& pos);          // the side that just moved left its king attacked
