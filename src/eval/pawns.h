// Module eval: pawn structure and its hash table.
#pragma once

#include <cstdint>

struct PawnHashEntry {
    std::uint64_t key;
    std::int32_t score;
};

extern PawnHashEntry* pawnHashTable;
extern std::uint32_t pawnHashEntryCount;

void allocatePawnHash();                 // pawn_hash_entries entries, keys all-ones
void clearPawnHashKeys();                // every key to 0 ("new", "bench")
std::uint64_t pawnKey(int phase);
int pawnStructure(int phase);            // White-minus-Black pawn score, cached
