// Module ttable: the direct-mapped transposition table.
#pragma once

#include <cstdint>

#include "movegen/move.h"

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

extern TTEntry* TTable;
extern std::uint32_t ttEntryCount;

std::uint32_t ttEntriesFor(int megabytes);                  // entries of a table of that size
void ttAllocate();                                          // hash_size megabytes, zeroed
void ttClear();                                             // every entry zeroed
int ttProbe(std::int8_t depth, int alpha, int beta, Move& move);  // score or TT_NO_SCORE
bool ttStore(std::int8_t depth, std::uint8_t flag, int score, Move move);  // false if kept
Move ttBestMove();                                          // the current position's move or 0
