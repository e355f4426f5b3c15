#include "board/random.h"

#include <random>

#include "board/position.h"

std::uint64_t pieceKeys[12][64];
std::uint64_t castleKeys[16];
std::uint64_t castlingRookKeys[64];
std::uint64_t sideKey;
std::uint64_t pawnChunkKeys[65536][8];

// A default-constructed engine is seeded with 5489, the rule for a generator never seeded.
static std::mt19937 generator;

void seedRandom(std::uint32_t seed) { generator.seed(seed); }

std::uint32_t random32() { return std::uint32_t(generator()); }

std::uint64_t random64() {
    const std::uint64_t high = random32();
    const std::uint64_t low = random32();
    return high << 32 | low;
}

void initKeys() {
    seedRandom(135968);
    for (auto& squares : pieceKeys)
        for (auto& key : squares) key = random64();
    for (auto& key : castleKeys) key = random64();
    // Drawn here, between the tables of orthodox keys, so that those keep the values stored
    // book keys were made with.
    for (auto& key : castlingRookKeys) key = random64();
    sideKey = random64();
    for (int chunk = 0; chunk < 8; ++chunk)
        for (int value = 0; value < 65536; ++value) pawnChunkKeys[value][chunk] = random64();
}

std::uint64_t computeHash(const Position& pos) {
    std::uint64_t key = 0;
    for (int piece = WK; piece <= BP; ++piece)
        for (Bitboard b = pos.board_desc[piece]; b; b &= b - 1) key ^= pieceKeys[piece][__builtin_ctzll(b)];
    if (pos.moving_side == BLACK) key ^= sideKey;
    key ^= castlingKey(pos, pos.castle_flags & 15);
    key ^= pos.board_desc[EN_PASS_SQUARE];
    return key;
}
