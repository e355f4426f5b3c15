// Module eval: pawn structure and its hash table.
#pragma once

#include <cstdint>

#include "board/types.h"

struct PawnHashEntry {
    std::uint64_t key;
    std::int32_t score;
};

extern PawnHashEntry* pawnHashTable;
extern std::uint32_t pawnHashEntryCount;

// Pawn square sets, built by initPawnSets.
extern Bitboard fileSet[64];          // the eight squares of the square's file
extern Bitboard adjacentFiles[64];    // every square of the one or two neighbouring files
extern Bitboard fileBelow[64];        // the square's file on lower ranks
extern Bitboard fileAbove[64];        // the square's file on higher ranks
extern Bitboard adjacentBelow[64];    // the neighbouring files on lower ranks
extern Bitboard adjacentAbove[64];    // the neighbouring files on higher ranks

// A weighted term joins the running total in double precision; the sum is truncated toward zero.
inline int addScaled(int total, double product) { return static_cast<int>(total + product); }

void initPawnSets();                     // the sets above; run by initEval
void allocatePawnHash();                 // pawn_hash_entries entries, keys all-ones
void clearPawnHashKeys();                // every key to 0 ("new", "bench")
std::uint64_t pawnKey(int phase);
int pawnStructure(int phase);            // White-minus-Black pawn score, cached
