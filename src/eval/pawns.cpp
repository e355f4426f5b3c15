/*
 * Scores the pawn structure of a position, White minus Black, and caches the result in a hash
 * table keyed by the pawns and the game phase. A probe turns both pawn bitboards into a key that
 * picks one slot, and a matching slot returns its score at once. Otherwise the pawns of both
 * colours are walked and the slot is overwritten. The walk reads the file sets, so initPawnSets
 * must have run, and the table must hold entries before the first probe.
 */
#include "eval/pawns.h"

#include <sys/mman.h>

#include <array>
#include <cstdlib>

#include "board/assertion.h"
#include "board/position.h"
#include "board/random.h"
#include "movegen/attacks.h"


Bitboard fileSet[64];
Bitboard adjacentFiles[64];
Bitboard fileBelow[64];
Bitboard fileAbove[64];
Bitboard adjacentBelow[64];
Bitboard adjacentAbove[64];


constexpr SquareTable pawnSquareTable = fromDisplay({
    0,  0,  0,  0,  0,  0,  0,  0,
    5, 15, 10, 20, 20, 10, 15,  5,
    4, 12,  8, 16, 16,  8, 12,  4,
    3,  9,  6, 12, 12,  6,  9,  3,
    2,  6,  4,  8,  8,  4,  6,  2,
    1,  3,  2,  4,  4,  2,  3,  1,
    0,  0,  0, -5, -5,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,
});

constexpr SquareTable passedSquareTable = fromDisplay({
    0,  0,  0,  0,  0,  0,  0,  0,
    5, 20,  5, 20, 20,  5, 20,  5,
    4, 16,  4, 16, 16,  4, 16,  4,
    3, 12,  3, 12, 12,  3, 12,  3,
    2,  8,  2,  8,  8,  2,  8,  2,
    1,  4,  1,  4,  4,  1,  4,  1,
    0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,
});

static constexpr SquareTable byRank(const std::array<int, 8>& rankValue) {
    SquareTable t{};
    for (int s = 0; s < 64; ++s) t[s] = rankValue[rankOf(s)];
    return t;
}

constexpr SquareTable doubledSquareTable = byRank({0, 20, 20, 20, 20, 20, 20, 0});
constexpr SquareTable isolatedSquareTable = byRank({0, 5, 5, 5, 5, 5, 5, 0});
// Subtracted for White, so the -4 on the sixth rank turns into a gain of 4, while a backward pawn
// on its second rank costs 10.
constexpr SquareTable backwardSquareTable = byRank({0, 10, 8, 4, 0, -4, 0, 0});

// The factors are indexed by the phase, 0 to 2; any other phase would read past the arrays.
constexpr double pawnSquareFactor[3] = {1.0, 1.5, 2.0};
constexpr double isolatedFactor[3] = {2.0, 1.0, 3.0};
constexpr double passedFactor[3] = {1.0, 1.5, 3.5};

constexpr Bitboard FILE_A = 0x0101010101010101ULL;

void initPawnSets() {
    for (Square s = 0; s < 64; ++s) {
        const int file = fileOf(s), rank = rankOf(s);
        const Bitboard below = (Bitboard{1} << (8 * rank)) - 1;
        // The top rank is a case of its own because shifting a 64-bit value by 64 is undefined.
        // For e4 (square 28, rank index 3) the low 32 bits are cleared, which leaves ranks 5 to 8.
        const Bitboard above = rank == 7 ? 0 : ~((Bitboard{1} << (8 * (rank + 1))) - 1);
        fileSet[s] = FILE_A << file;
        adjacentFiles[s] = (file > 0 ? FILE_A << (file - 1) : 0) | (file < 7 ? FILE_A << (file + 1) : 0);
        fileBelow[s] = fileSet[s] & below;
        fileAbove[s] = fileSet[s] & above;
        adjacentBelow[s] = adjacentFiles[s] & below;
        adjacentAbove[s] = adjacentFiles[s] & above;
    }
}

// Room for the entries, freed with free; null for none. A table of a huge page or more starts on
// one and is offered to the kernel for huge pages, since each probe lands on a page of its own and
// the transposition table's probes keep the small pages' translations out of the cache. Where the
// kernel keeps to small pages the table works the same.
static PawnHashEntry* allocateEntries(std::uint32_t count) {
    if (count == 0) return nullptr;
    const std::size_t bytes = sizeof(PawnHashEntry) * count;
    if (bytes < HUGE_PAGE) return static_cast<PawnHashEntry*>(std::malloc(bytes));
    // aligned_alloc is given a size that is a multiple of the alignment, as C11 asks.
    const std::size_t rounded = wholeHugePages(bytes);
    void* entries = std::aligned_alloc(HUGE_PAGE, rounded);
    if (entries != nullptr) madvise(entries, rounded, MADV_HUGEPAGE);
    return static_cast<PawnHashEntry*>(entries);
}

void allocatePawnHash(PawnTable& pawns, std::uint32_t count) {
    if (pawns.entries == nullptr || count != pawns.count) {
        // The old entries go first, so that two tables are never held at once; tryAllocatePawnHash
        // does the reverse to be able to keep the old one.
        pawns.entries.reset();
        // An entry count of 0 leaves nothing to address: reported like a failed allocation.
        pawns.entries.reset(allocateEntries(count));
        if (pawns.entries == nullptr && count > 0)
            tableAllocationFailed("pawnHashTable != NULL", "eval", __LINE__, "pawn hash table", "pawn_hash_size",
                                  count / 65536);
        engineAssert(pawns.entries != nullptr, "pawnHashTable != NULL", "eval", __LINE__);
        pawns.count = count;
        // A count of 1 also gives mask 0, and the modulo in pawnEntry then yields slot 0 as well.
        pawns.mask = (count & (count - 1)) == 0 ? count - 1 : 0;
    }
    // Runs even when the count is unchanged, so a call also empties an existing table.
    for (std::uint32_t i = 0; i < pawns.count; ++i) pawns.entries[i] = {~std::uint64_t{0}, 0};
}

bool tryAllocatePawnHash(PawnTable& pawns, std::uint32_t count) {
    auto* entries = allocateEntries(count);
    // A count of 0 ends here too, before the table is touched.
    if (entries == nullptr) return false;
    pawns.entries.reset(entries);
    pawns.count = count;
    pawns.mask = (count & (count - 1)) == 0 ? count - 1 : 0;
    for (std::uint32_t i = 0; i < count; ++i) entries[i] = {~std::uint64_t{0}, 0};
    return true;
}

void clearPawnHashKeys(PawnTable& pawns) {
    for (std::uint32_t i = 0; i < pawns.count; ++i) pawns.entries[i].key = 0;
}

// Each bitboard is cut into four 16-bit chunks of two ranks, each with its own key column. The
// phase is mixed in because the factors make the same pawns score differently in each phase.
std::uint64_t pawnKey(const Position& pos, int phase) {
    const Bitboard w = pos.board_desc[WP], b = pos.board_desc[BP];
    return pawnChunkKeys[w & 0xFFFF][0] ^ pawnChunkKeys[(w >> 16) & 0xFFFF][1] ^
           pawnChunkKeys[(w >> 32) & 0xFFFF][2] ^ pawnChunkKeys[w >> 48][3] ^
           pawnChunkKeys[b & 0xFFFF][4] ^ pawnChunkKeys[(b >> 16) & 0xFFFF][5] ^
           pawnChunkKeys[(b >> 32) & 0xFFFF][6] ^ pawnChunkKeys[b >> 48][7] ^ castleKeys[phase];
}

int pawnStructure(const Position& pos, PawnTable& pawns, int p) { return pawnStructure(pos, pawns, p, pawnKey(pos, p)); }

int pawnStructure(const Position& pos, PawnTable& pawns, int p, std::uint64_t k) {
    PawnHashEntry& entry = pawnEntry(pawns, k);
    // Many keys share a slot, so the whole key is compared before the score is used.
    if (entry.key == k) return entry.score;

    const Bitboard white = pos.board_desc[WP], black = pos.board_desc[BP];
    int t = 0;
    for (Bitboard b = white; b; b &= b - 1) {
        const Square s = bitScan(b);
        // Each scaled term is truncated as it joins the total, so reordering the terms can change
        // the score. A lone white pawn on e4 in phase 2 gets 8 * 2.0 = 16, loses 5 * 3.0 = 15 as
        // isolated and gains 8 * 3.5 = 28 as passed: 29.
        t = addScaled(t, pawnSquareTable[s] * pawnSquareFactor[p]);
        // every pawn but the lowest on its file is charged
        if (fileBelow[s] & white) t -= doubledSquareTable[s];
        // An isolated pawn is never charged as backward too. Backward means that the neighbours
        // all stand level or further ahead and no enemy pawn is on the file.
        if (!(adjacentFiles[s] & white))
            t = addScaled(t, -(isolatedSquareTable[s] * isolatedFactor[p]));
        else if (!(adjacentBelow[s] & white) && !(fileSet[s] & black))
            t -= backwardSquareTable[s];
        // Enemy pawns on these three files count on every rank, behind the pawn as well as ahead.
        if (!((fileSet[s] | adjacentFiles[s]) & black)) t = addScaled(t, passedSquareTable[s] * passedFactor[p]);
    }
    for (Bitboard b = black; b; b &= b - 1) {
        // Flipping the rank lets Black share White's tables: a7 (48) reads the entry of a2 (8).
        // The sets still take the real square, so above replaces below.
        const Square s = bitScan(b), m = s ^ 56;
        t = addScaled(t, -(pawnSquareTable[m] * pawnSquareFactor[p]));
        if (fileAbove[s] & black) t += doubledSquareTable[m];
        if (!(adjacentFiles[s] & black))
            t = addScaled(t, isolatedSquareTable[m] * isolatedFactor[p]);
        else if (!(adjacentAbove[s] & black) && !(fileSet[s] & white))
            t += backwardSquareTable[m];
        if (!((fileSet[s] | adjacentFiles[s]) & white)) t = addScaled(t, -(passedSquareTable[m] * passedFactor[p]));
    }
    entry = {k, t};
    return t;
}
