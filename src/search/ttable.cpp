#include "search/ttable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "board/assertion.h"

namespace {

// One slot per key: the low 32 bits of the key modulo the entry count.
inline TTEntry& slotOf(const TranspositionTable& tt, std::uint64_t key) {
    return tt.entries[static_cast<std::uint32_t>(key) % tt.count];
}

// A bound type the table never writes: reported in the assertion's form, but play goes on,
// since the probe can simply answer that it has nothing usable.
void reportTableFault() {
    std::fflush(stdout);
    std::fprintf(stderr, "quillmoor: %s:%d: Assertion `%s' failed.\n", "ttable", 119, "false");
    std::fflush(stderr);
}

}  // namespace

std::uint32_t ttEntriesFor(int megabytes) {
    // 64-bit sizes, so that tables of 2048 MB and more do not overflow the byte count; the
    // configuration reader refuses sizes whose entry count would not fit in 32 bits.
    if (megabytes <= 0) return 0;
    const std::uint64_t entries = (static_cast<std::uint64_t>(megabytes) << 20) / sizeof(TTEntry);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(entries, std::numeric_limits<std::uint32_t>::max()));
}

void ttAllocate(TranspositionTable& tt, int megabytes) {
    tt.entries.reset();  // the engine allocates once; a test may size the table again
    tt.count = ttEntriesFor(megabytes);
    // calloc hands back zeroed pages; an empty table counts as a failed allocation, since a
    // slot could not be computed in it
    tt.entries.reset(tt.count == 0 ? nullptr : static_cast<TTEntry*>(std::calloc(tt.count, sizeof(TTEntry))));
    if (tt.entries == nullptr && tt.count > 0)
        tableAllocationFailed("TTable != NULL", "ttable", 55, "transposition table", "hash_size", megabytes);
    engineAssert(tt.entries != nullptr, "TTable != NULL", "ttable", 55);
}

bool ttTryAllocate(TranspositionTable& tt, int megabytes) {
    const std::uint32_t count = ttEntriesFor(megabytes);
    TTEntry* entries = count == 0 ? nullptr : static_cast<TTEntry*>(std::calloc(count, sizeof(TTEntry)));
    if (entries == nullptr) return false;
    tt.entries.reset(entries);
    tt.count = count;
    return true;
}

void ttClear(TranspositionTable& tt) {
    if (tt.entries == nullptr) return;  // nothing allocated yet (initialisation delayed)
    std::memset(static_cast<void*>(tt.entries.get()), 0, static_cast<std::size_t>(tt.count) * sizeof(TTEntry));
}

int ttProbe(const TranspositionTable& tt, std::uint64_t key, std::int8_t depth, int alpha, int beta, Move& move) {
    move = NO_MOVE;
    const TTEntry& entry = slotOf(tt, key);
    if (entry.key != key) return TT_NO_SCORE;
    move = entry.move;
    if (entry.depth < depth) return TT_NO_SCORE;
    switch (entry.flag) {
        case EXACT:
            return entry.score;
        case LOWER_BOUND:
            return beta <= entry.score ? beta : TT_NO_SCORE;
        case UPPER_BOUND:
            return entry.score <= alpha ? alpha : TT_NO_SCORE;
        default:
            reportTableFault();
            return TT_NO_SCORE;
    }
}

bool ttStore(TranspositionTable& tt, std::uint64_t key, std::int8_t depth, std::uint8_t flag, int score, Move move) {
    TTEntry& entry = slotOf(tt, key);
    if (entry.key == key) {
        // the stored bound is at least as strong, and deeper or an exact result kept from a bound
        if (entry.flag <= flag && (entry.depth > depth || (flag != EXACT && entry.flag == EXACT))) return false;
    } else {
        entry.move = NO_MOVE;  // the other position's move means nothing here
    }
    entry.key = key;
    entry.flag = flag;
    entry.score = score;
    entry.depth = depth < 0 ? 0 : depth;  // quiescence results are stored as depth 0
    if (moveBits(move) != 0) entry.move = moveBits(move);
    return true;
}

Move ttBestMove(const TranspositionTable& tt, std::uint64_t key) {
    const TTEntry& entry = slotOf(tt, key);
    return entry.key == key ? entry.move : NO_MOVE;
}
