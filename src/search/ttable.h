// Module ttable: the direct-mapped transposition table, one record shared by every search.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstddef>
#include <memory>

#include "board/move.h"

constexpr std::uint8_t EXACT = 0;
constexpr std::uint8_t LOWER_BOUND = 1;
constexpr std::uint8_t UPPER_BOUND = 2;
constexpr int TT_NO_SCORE = 20000000;

// What an entry holds.
struct TTRecord {
    std::uint64_t key;
    std::uint8_t flag;
    std::int32_t score;
    std::int8_t depth;
    std::uint32_t move;   // low 24 bits of the best move
};

// An entry as three words that searches on several threads read and write without a lock. The
// first is the key xor the other two, so that an entry read while another thread writes it
// (words of two different stores) fails the key test and counts as empty; all zeros is the
// record of key 0 with every field 0, as the zeroed table has always read.
struct TTEntry {
    std::atomic<std::uint64_t> check;
    std::atomic<std::uint64_t> result;  // score, move << 32, flag << 56
    std::atomic<std::uint64_t> depth;
};
static_assert(sizeof(TTEntry) == 24);

// Unmaps a table's entries.
struct TTRelease {
    std::size_t bytes = 0;  // the whole mapping, as ttAllocate made it
    void operator()(TTEntry* entries) const;
};

struct TranspositionTable {
    std::unique_ptr<TTEntry[], TTRelease> entries;  // mapped, zeroed, on 2 MB pages where the kernel grants them
    std::uint32_t count = 0;
    std::uint64_t reciprocal = 0;  // 2^64 / count rounded up, for ttSlot
    // Whether an entry may have been written since the table was mapped or cleared: clearing a
    // table that is still all zeros would only fill every page of it. Written by the searches
    // that store, read between searches.
    std::atomic<bool> written{false};

    TranspositionTable() = default;
    TranspositionTable(TranspositionTable&& other) noexcept { *this = std::move(other); }
    TranspositionTable& operator=(TranspositionTable&& other) noexcept;
};

constexpr std::uint64_t ttReciprocal(std::uint32_t count) { return count == 0 ? 0 : ~std::uint64_t{0} / count + 1; }
// The slot of a key: the low 32 bits of the key modulo the entry count, found with two
// multiplications instead of a division.
inline std::uint32_t ttSlot(const TranspositionTable& tt, std::uint64_t key) {
    const std::uint64_t fraction = tt.reciprocal * static_cast<std::uint32_t>(key);
    return static_cast<std::uint32_t>((static_cast<unsigned __int128>(fraction) * tt.count) >> 64);
}

std::uint32_t ttEntriesFor(int megabytes);                  // entries of a table of that size
void ttAllocate(TranspositionTable& tt, int megabytes);     // that many megabytes, zeroed
// ttAllocate that reports a failure instead of ending the process: false, with the table left as
// it was, when the memory cannot be had. The old entries are held until the new ones exist.
bool ttTryAllocate(TranspositionTable& tt, int megabytes);
void ttClear(TranspositionTable& tt);                       // every entry zeroed
// Stops the threads that fill new tables' pages in the background and waits for them: before
// the process ends without running its exit handlers. The tables stay as they are.
void ttStopFilling();
// Score or TT_NO_SCORE for the position of that key; move gets its stored move or 0.
int ttProbe(const TranspositionTable& tt, std::uint64_t key, std::int8_t depth, int alpha, int beta, Move& move);
// Stores a result for the position of that key; false if the stored one is kept.
bool ttStore(TranspositionTable& tt, std::uint64_t key, std::int8_t depth, std::uint8_t flag, int score, Move move);
// Asks the cache for the entry of that key, so that a probe soon after finds it there.
inline void ttPrefetch(const TranspositionTable& tt, std::uint64_t key) {
    __builtin_prefetch(&tt.entries[ttSlot(tt, key)]);
}
Move ttBestMove(const TranspositionTable& tt, std::uint64_t key);  // the position's move or 0
TTRecord ttRead(const TTEntry& entry);                 // the entry's fields, its key recovered
void ttWrite(TTEntry& entry, const TTRecord& record);  // sets every field of the entry
