#include "search/ttable.h"
#include "search/ttable_slots.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <pthread.h>
#include <sys/mman.h>

#include "board/assertion.h"

namespace {

// An entry's words: the key word (high 32 bits of the key, tag << 8, depth) and the data word.
struct Packed {
    std::uint64_t keyWord;
    std::uint64_t data;
};

// Odd, so that two different data words leave the key bits of the check alike only when their
// difference is one of a few hundred scattered values; a plain xor of the data word would miss
// every pair of stores that differ only in the bits that lie under the depth.
constexpr std::uint64_t DATA_MIX = 0x9E3779B97F4A7C15ULL;
constexpr std::uint64_t DEPTH_BITS = 0xFF;

constexpr std::uint64_t keyBits(std::uint64_t key, std::uint32_t tag) {
    return key >> 32 << 32 | std::uint64_t{tag} << 8;
}
constexpr std::uint64_t packKey(std::uint64_t key, std::uint32_t tag, std::int8_t depth) {
    return keyBits(key, tag) | static_cast<std::uint8_t>(depth);
}
constexpr std::uint64_t packData(std::uint8_t flag, std::int32_t score, std::uint32_t move) {
    return static_cast<std::uint32_t>(score) | std::uint64_t{move & 0xFFFFFF} << 32 | std::uint64_t{flag} << 56;
}
constexpr std::uint8_t flagOf(const Packed& p) { return static_cast<std::uint8_t>(p.data >> 56); }
constexpr std::int32_t scoreOf(const Packed& p) { return static_cast<std::int32_t>(p.data); }
constexpr std::uint32_t moveOf(const Packed& p) { return static_cast<std::uint32_t>(p.data >> 32) & 0xFFFFFF; }
constexpr std::int8_t depthOf(const Packed& p) { return static_cast<std::int8_t>(p.keyWord); }
constexpr bool holds(const Packed& p, std::uint64_t key, std::uint32_t tag) {
    return (p.keyWord & ~DEPTH_BITS) == keyBits(key, tag);
}

inline Packed load(const TTEntry& entry) {
    const std::uint64_t data = entry.data.load(std::memory_order_relaxed);
    return {entry.check.load(std::memory_order_relaxed) ^ data * DATA_MIX, data};
}
inline void save(TTEntry& entry, const Packed& p) {
    entry.check.store(p.keyWord ^ p.data * DATA_MIX, std::memory_order_relaxed);
    entry.data.store(p.data, std::memory_order_relaxed);
}

}  // namespace

std::uint32_t ttEntriesFor(int megabytes) {
    // 64-bit sizes, so that tables of 2048 MB and more do not overflow the byte count; the
    // configuration reader refuses sizes whose entry count would not fit in 32 bits.
    if (megabytes <= 0) return 0;
    const std::uint64_t entries = (static_cast<std::uint64_t>(megabytes) << 20) / TT_SIZING_BYTES;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(entries, std::numeric_limits<std::uint32_t>::max()));
}

namespace {

// Pages filled by one call.
constexpr std::size_t FILL_STEP = std::size_t{8} << 20;

// Gives the pages of [start, start + bytes) their memory a step at a time. The kernel fills them
// in place (MADV_POPULATE_WRITE); where it cannot (before Linux 5.14) they are zeroed by hand. A
// step the kernel refuses for want of memory leaves the rest to the page faults of the searches.
void fillPages(char* start, std::size_t bytes) {
    for (std::size_t done = 0; done < bytes; done += FILL_STEP) {
        const std::size_t step = std::min(FILL_STEP, bytes - done);
        if (madvise(start + done, step, MADV_POPULATE_WRITE) == 0) continue;
        if (errno == EINVAL) std::memset(start + done, 0, bytes - done);
        return;
    }
}

// The threads that fill one table: a few at once fill it about twice as fast as one, more gain
// nothing, and a small table is not worth a thread.
constexpr std::size_t FILL_THREADS = 4;
constexpr std::size_t MIN_FILL_PART = std::size_t{64} << 20;

// A filler's stack: it calls madvise and nothing else, and a tight memory limit must leave the
// room of a thread's usual 8 MB to the tables.
constexpr std::size_t FILLER_STACK = 64 * 1024;

struct FillPart {
    char* start;
    std::size_t bytes;
};

void* fillPart(void* argument) {
    const FillPart& part = *static_cast<const FillPart*>(argument);
    fillPages(part.start, part.bytes);
    return nullptr;
}

// Fills the pages of a new mapping of whole huge pages before it is used, in parts on a few
// threads; a part whose thread cannot be started is filled here.
void fillTable(char* table, std::size_t bytes) {
    const std::size_t parts = std::clamp<std::size_t>(bytes / MIN_FILL_PART, 1, FILL_THREADS);
    const std::size_t partBytes = wholeHugePages(bytes / parts);
    FillPart part[FILL_THREADS];
    pthread_t thread[FILL_THREADS];
    bool started[FILL_THREADS] = {};
    pthread_attr_t attributes;
    const bool threads = parts > 1 && pthread_attr_init(&attributes) == 0;
    if (threads) pthread_attr_setstacksize(&attributes, FILLER_STACK);
    for (std::size_t i = 0; i < parts; ++i) {
        const std::size_t from = std::min(bytes, i * partBytes);
        part[i] = {table + from, i + 1 == parts ? bytes - from : std::min(partBytes, bytes - from)};
        started[i] = threads && i > 0 && pthread_create(&thread[i], &attributes, fillPart, &part[i]) == 0;
    }
    if (threads) pthread_attr_destroy(&attributes);
    for (std::size_t i = 0; i < parts; ++i)
        if (!started[i]) fillPages(part[i].start, part[i].bytes);
    for (std::size_t i = 0; i < parts; ++i)
        if (started[i]) pthread_join(thread[i], nullptr);
}

}  // namespace

void TTRelease::operator()(TTEntry* entries) const { munmap(entries, bytes); }

TranspositionTable& TranspositionTable::operator=(TranspositionTable&& other) noexcept {
    entries = std::move(other.entries);
    count = other.count;
    reciprocal = other.reciprocal;
    written = other.written.load(std::memory_order_relaxed);
    return *this;
}

TTRecord ttRead(const TranspositionTable& tt, std::uint32_t slot) {
    const Packed p = load(tt.entries[slot]);
    const auto tag = static_cast<std::uint32_t>(p.keyWord >> 8) & 0xFFFFFF;
    const std::uint32_t low = tag == 0 ? 0 : (tag - 1) * tt.count + slot;
    return {p.keyWord >> 32 << 32 | low, flagOf(p), scoreOf(p), depthOf(p), moveOf(p)};
}

void ttWrite(TranspositionTable& tt, std::uint32_t slot, const TTRecord& record) {
    const std::uint64_t keyWord = packKey(record.key, ttPlace(tt, record.key).tag, record.depth);
    save(tt.entries[slot], {keyWord, packData(record.flag, record.score, record.move)});
}

namespace {

// Zeroed memory for the table, aligned to a huge page and offered to the kernel for huge pages,
// since every probe lands on a page of its own; where the kernel keeps to small pages the table
// works the same. Every page is filled before the table is handed over, so that the first
// searches do not pay for filling them (a search on a fresh table of 8 GB took seconds for a
// depth of 9), and an interface that asks whether the engine is ready after a resize waits
// until it is. Null if no memory is to be had.
TTEntry* mapTable(std::size_t bytes, std::size_t& mapped) {
    mapped = wholeHugePages(bytes);
    void* raw = mmap(nullptr, mapped + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    // the mapping trimmed to whole huge pages on both sides
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = wholeHugePages(start);
    if (aligned > start) munmap(raw, aligned - start);
    munmap(reinterpret_cast<void*>(aligned + mapped), start + HUGE_PAGE - aligned);
    char* const table = reinterpret_cast<char*>(aligned);
    madvise(table, mapped, MADV_HUGEPAGE);
    fillTable(table, mapped);
    return reinterpret_cast<TTEntry*>(table);
}

// Gives the table that many zeroed entries in place of its old ones; false, with the table as it
// was, if they cannot be had. An empty table counts as a failure, since no slot is computed in it.
bool replaceEntries(TranspositionTable& tt, std::uint32_t count) {
    std::size_t mapped = 0;
    TTEntry* entries = count == 0 ? nullptr : mapTable(static_cast<std::size_t>(count) * sizeof(TTEntry), mapped);
    if (entries == nullptr) return false;
    tt.entries = std::unique_ptr<TTEntry[], TTRelease>(entries, {mapped});
    tt.count = count;
    tt.reciprocal = ttReciprocal(count);
    tt.written.store(false, std::memory_order_relaxed);  // a new mapping reads as zeros
    return true;
}

}  // namespace

void ttAllocate(TranspositionTable& tt, int megabytes) {
    tt.entries.reset();  // the engine allocates once; a test may size the table again
    tt.count = 0;
    const std::uint32_t count = ttEntriesFor(megabytes);
    if (!replaceEntries(tt, count) && count > 0)
        tableAllocationFailed("TTable != NULL", "ttable", 55, "transposition table", "hash_size", megabytes);
    engineAssert(tt.entries != nullptr, "TTable != NULL", "ttable", 55);
}

bool ttTryAllocate(TranspositionTable& tt, int megabytes) { return replaceEntries(tt, ttEntriesFor(megabytes)); }

void ttClear(TranspositionTable& tt) {
    // nothing allocated yet (initialisation delayed), or nothing written yet
    if (tt.entries == nullptr || !tt.written.load(std::memory_order_relaxed)) return;
    std::memset(static_cast<void*>(tt.entries.get()), 0, static_cast<std::size_t>(tt.count) * sizeof(TTEntry));
    tt.written.store(false, std::memory_order_relaxed);
}

int ttProbe(const TranspositionTable& tt, std::uint64_t key, std::int8_t depth, int alpha, int beta, Move& move) {
    move = NO_MOVE;
    const TTPlace place = ttPlace(tt, key);
    const Packed entry = load(tt.entries[place.slot]);
    if (!holds(entry, key, place.tag)) return TT_NO_SCORE;
    move = moveOf(entry);
    if (depthOf(entry) < depth) return TT_NO_SCORE;
    const int score = scoreOf(entry);
    switch (flagOf(entry)) {
        case EXACT:
            return score;
        case LOWER_BOUND:
            return beta <= score ? beta : TT_NO_SCORE;
        case UPPER_BOUND:
            return score <= alpha ? alpha : TT_NO_SCORE;
        default:
            // a bound type the table never writes: play goes on, the probe having nothing usable
            assertionReported("false", "ttable", 119);
            return TT_NO_SCORE;
    }
}

bool ttStore(TranspositionTable& tt, std::uint64_t key, std::int8_t depth, std::uint8_t flag, int score, Move move) {
    if (!tt.written.load(std::memory_order_relaxed)) tt.written.store(true, std::memory_order_relaxed);
    const TTPlace place = ttPlace(tt, key);
    TTEntry& slot = tt.entries[place.slot];
    const Packed entry = load(slot);
    std::uint32_t kept = NO_MOVE;  // another position's move means nothing here
    if (holds(entry, key, place.tag)) {
        // the stored bound is at least as strong, and deeper or an exact result kept from a bound
        if (flagOf(entry) <= flag && (depthOf(entry) > depth || (flag != EXACT && flagOf(entry) == EXACT)))
            return false;
        kept = moveOf(entry);
    }
    const std::int8_t stored = depth < 0 ? 0 : depth;  // quiescence results as depth 0
    save(slot, {packKey(key, place.tag, stored), packData(flag, score, moveBits(move) != 0 ? moveBits(move) : kept)});
    return true;
}

Move ttBestMove(const TranspositionTable& tt, std::uint64_t key) {
    const TTPlace place = ttPlace(tt, key);
    const Packed entry = load(tt.entries[place.slot]);
    return holds(entry, key, place.tag) ? moveOf(entry) : NO_MOVE;
}
