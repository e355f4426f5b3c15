// Module eval: pawn structure and its hash table.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "board/position.h"
#include "board/types.h"

struct PawnHashEntry {
    std::uint64_t key;
    std::int32_t score;
};

// A search's pawn hash table: malloc'd entries, indexed by a mask when the count is a power of two.
struct PawnTable {
    struct Release {
        void operator()(PawnHashEntry* entries) const { std::free(entries); }
    };
    std::unique_ptr<PawnHashEntry[], Release> entries;
    std::uint32_t count = 0;
    // Entry count minus one when the count is a power of two (the default), else 0: the index
    // is then a mask instead of a 64-bit division, with the same result.
    std::uint64_t mask = 0;
};

// Pawn square sets, built by initPawnSets.
extern Bitboard fileSet[64];          // the eight squares of the square's file
extern Bitboard adjacentFiles[64];    // every square of the one or two neighbouring files
extern Bitboard fileBelow[64];        // the square's file on lower ranks
extern Bitboard fileAbove[64];        // the square's file on higher ranks
extern Bitboard adjacentBelow[64];    // the neighbouring files on lower ranks
extern Bitboard adjacentAbove[64];    // the neighbouring files on higher ranks

// A weighted term joins the running total in double precision; the sum is truncated toward zero.
inline int addScaled(int total, double product) { return static_cast<int>(total + product); }

// A product fixed in advance, in whole numbers: its floor and whether it has a fraction.
struct ScaledTerm {
    int floor;
    bool fractional;
};
constexpr ScaledTerm scaledTerm(double product) {
    int f = static_cast<int>(product);
    if (product < f) --f;
    return {f, product != f};
}
// Whether addScaled with the term gives the same as with its product for every total of a
// running score: the product is whole, or its fraction lies far from 0 and 1, so that adding it
// to a total below 2^20 in double precision never rounds across a whole number.
constexpr bool exactlyScaled(double product) {
    const double fraction = product - scaledTerm(product).floor;
    return fraction == 0 || (fraction > 1e-6 && fraction < 1 - 1e-6);
}
// addScaled(total, product) in integers, without the conversions to and from double: a sum
// below zero is truncated up, so a fraction then adds one to the floor.
inline int addScaled(int total, ScaledTerm term) {
    const int sum = total + term.floor;
    // without a branch: the sign of the running total is no pattern to predict
    return sum + (static_cast<int>(sum < 0) & static_cast<int>(term.fractional));
}

// Square tables are written with rank 8 first, as a board is read; a white piece on s reads entry s.
using SquareTable = std::array<int, 64>;
constexpr SquareTable fromDisplay(const SquareTable& shown) {
    SquareTable t{};
    for (int s = 0; s < 64; ++s) t[s] = shown[s ^ 56];
    return t;
}

void initPawnSets();                     // the sets above; run by initEval
// Gives the table that many entries (a new allocation only when the count changes), keys all-ones.
void allocatePawnHash(PawnTable& pawns, std::uint32_t entries);
// allocatePawnHash that reports a failure instead of ending the process: false, with the table
// left as it was, when the memory cannot be had. The old entries are held until the new ones exist.
bool tryAllocatePawnHash(PawnTable& pawns, std::uint32_t entries);
void clearPawnHashKeys(PawnTable& pawns);  // every key to 0 ("new", "bench")
std::uint64_t pawnKey(const Position& pos, int phase);
// The entry a key is looked up in.
inline PawnHashEntry& pawnEntry(PawnTable& pawns, std::uint64_t key) {
    return pawns.entries[pawns.mask ? key & pawns.mask : key % pawns.count];
}
int pawnStructure(const Position& pos, PawnTable& pawns, int phase);  // White-minus-Black pawn score, cached
// The same with the position's pawnKey for the phase already known.
int pawnStructure(const Position& pos, PawnTable& pawns, int phase, std::uint64_t key);
