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

// An entry as two words, one cache line, that searches on several threads read and write
// without a lock. The key is not kept whole: its slot gives the low 32 bits modulo the count, so
// the high 32 bits and a tag for the quotient give it back (ttPlace). The key word (high 32 bits,
// tag << 8, depth) is stored xor a mix of the data word, so that an entry read while another
// thread writes it (words of two different stores) fails the key test and counts as empty; all
// zeros is the record of key 0 with every field 0, as the zeroed table has always read.
struct alignas(16) TTEntry {
    std::atomic<std::uint64_t> check;
    std::atomic<std::uint64_t> data;  // score, move << 32, flag << 56
};
static_assert(sizeof(TTEntry) == 16);

// The size of an entry in the sizing rule, which stays that of the first layout of three words:
// a size in megabytes gives the same count, and so the same slots and the same tree.
constexpr std::size_t TT_SIZING_BYTES = 24;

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

// Where a key is kept: its slot, the low 32 bits of the key modulo the entry count, and its tag,
// the quotient plus 1 (0 only for key 0), which tells it from the other keys of the slot. Both
// come from two multiplications instead of a division; the tag fits in 24 bits for every count
// of 257 or more.
struct TTPlace {
    std::uint32_t slot;
    std::uint32_t tag;
};
inline TTPlace ttPlace(const TranspositionTable& tt, std::uint64_t key) {
    const auto product = static_cast<unsigned __int128>(tt.reciprocal) * static_cast<std::uint32_t>(key);
    const auto quotient = static_cast<std::uint32_t>(product >> 64);
    const auto fraction = static_cast<std::uint64_t>(product);
    const auto slot = static_cast<std::uint32_t>((static_cast<unsigned __int128>(fraction) * tt.count) >> 64);
    return {slot, key == 0 ? 0 : quotient + 1};
}
inline std::uint32_t ttSlot(const TranspositionTable& tt, std::uint64_t key) { return ttPlace(tt, key).slot; }

std::uint32_t ttEntriesFor(int megabytes);                  // entries of a table of that size
void ttAllocate(TranspositionTable& tt, int megabytes);     // the entries of that size, zeroed, their pages filled
// ttAllocate that reports a failure instead of ending the process: false, with the table left as
// it was, when the memory cannot be had. The old entries are held until the new ones exist.
bool ttTryAllocate(TranspositionTable& tt, int megabytes);
void ttClear(TranspositionTable& tt);                       // every entry zeroed
// Score or TT_NO_SCORE for the position of that key; move gets its stored move or 0.
int ttProbe(const TranspositionTable& tt, std::uint64_t key, std::int8_t depth, int alpha, int beta, Move& move);
// Stores a result for the position of that key; false if the stored one is kept.
bool ttStore(TranspositionTable& tt, std::uint64_t key, std::int8_t depth, std::uint8_t flag, int score, Move move);
// Asks the cache for the entry of that key, so that a probe soon after finds it there.
inline void ttPrefetch(const TranspositionTable& tt, std::uint64_t key) {
    __builtin_prefetch(&tt.entries[ttSlot(tt, key)]);
}
Move ttBestMove(const TranspositionTable& tt, std::uint64_t key);  // the position's move or 0
