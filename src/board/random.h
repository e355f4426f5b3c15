// The Mersenne Twister behind the Zobrist keys, the key tables and the position key.
#pragma once

#include <cstdint>

#include "board/position.h"

extern std::uint64_t pieceKeys[12][64];        // [piece code][square]
extern std::uint64_t castleKeys[16];           // [castle_flags]
// [square] of a castling rook off the corners (Chess960); the keys drawn after castleKeys
extern std::uint64_t castlingRookKeys[64];
extern std::uint64_t sideKey;                  // XORed in when black is to move
extern std::uint64_t pawnChunkKeys[65536][8];  // [16-bit chunk value][chunk 0..7]

void seedRandom(std::uint32_t seed);  // MT19937 seeding; the next draw regenerates the state
std::uint32_t random32();             // next tempered output; seeds with 5489 if never seeded
std::uint64_t random64();             // first draw high 32 bits, second draw low 32 bits
void initKeys();                      // seeds with 135968 and draws every key table in order
std::uint64_t computeHash(const Position& pos);  // key of the position from scratch
// The key term of the castling rights flags (0..15) in the position's game.
inline std::uint64_t castlingKey(const Position& pos, int flags) {
    return castleKeys[flags] ^ pos.castling.rookKeys[flags];
}
