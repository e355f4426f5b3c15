// Module ttable: the direct-mapped transposition table, one record shared by every search.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "board/move.h"

constexpr std::uint8_t EXACT = 0;
constexpr std::uint8_t LOWER_BOUND = 1;
constexpr std::uint8_t UPPER_BOUND = 2;
constexpr int TT_NO_SCORE = 20000000;

struct TTEntry {
    std::uint64_t key;
    std::uint8_t flag;
    std::int32_t score;
    std::int8_t depth;
    std::uint32_t move;   // low 24 bits of the best move
};
static_assert(sizeof(TTEntry) == 24);

struct TranspositionTable {
    struct Release {
        void operator()(TTEntry* entries) const { std::free(entries); }
    };
    std::unique_ptr<TTEntry[], Release> entries;  // calloc'd
    std::uint32_t count = 0;
};

std::uint32_t ttEntriesFor(int megabytes);                  // entries of a table of that size
void ttAllocate(TranspositionTable& tt, int megabytes);     // that many megabytes, zeroed
// ttAllocate that reports a failure instead of ending the process: false, with the table left as
// it was, when the memory cannot be had. The old entries are held until the new ones exist.
bool ttTryAllocate(TranspositionTable& tt, int megabytes);
void ttClear(TranspositionTable& tt);                       // every entry zeroed
// Score or TT_NO_SCORE for the position of that key; move gets its stored move or 0.
int ttProbe(const TranspositionTable& tt, std::uint64_t key, std::int8_t depth, int alpha, int beta, Move& move);
// Stores a result for the position of that key; false if the stored one is kept.
bool ttStore(TranspositionTable& tt, std::uint64_t key, std::int8_t depth, std::uint8_t flag, int score, Move move);
Move ttBestMove(const TranspositionTable& tt, std::uint64_t key);  // the position's move or 0
