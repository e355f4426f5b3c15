/*
 * Checks how settings become a configured engine and tables of the right size. Building an Engine
 * turns the strength settings into search parameters. For memory, tableSizesWithin splits a total
 * in megabytes into a transposition and a pawn part, pawnEntriesOfEachThread divides the pawn part
 * among the threads, and resizeTables applies such a pair to a live engine.
 */
#include "frontend/engine.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "eval/pawns.h"

namespace {

// A level searches with the stronger configuration where its table row says so (the top row,
// not the levels below it) or where strong_search asks for it; with limit_strength off the level
// changes nothing.
TEST(SearchSettings, ALevelSearchesWithItsRowsTechniques) {
    // MOST_ELO - 1 fails where MOST_ELO passes, which pins the stronger search to the very top
    // level. The rows with the limit off stay false even at MOST_ELO or with strong_search set.
    const struct {
        int limitStrength, elo, strongSearch;
        bool stronger;
    } cases[] = {
        {0, MOST_ELO, 0, false}, {1, MOST_ELO, 0, true},     {1, MOST_ELO - 1, 0, false},
        {1, LEAST_ELO, 0, false}, {1, LEAST_ELO, 1, true},  {0, LEAST_ELO, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.limitStrength) + " " + std::to_string(c.elo) + " " + std::to_string(c.strongSearch));
        Settings settings;
        settings.values[LIMIT_STRENGTH] = c.limitStrength;
        settings.values[ELO] = c.elo;
        settings.values[STRONG_SEARCH] = c.strongSearch;
        // The settings must be complete before this, as the constructor derives the search
        // parameters from them.
        const Engine engine(settings);
        EXPECT_EQ(engine.searcher.main.params.techniques.stronger, c.stronger);
        EXPECT_EQ(engine.searcher.strength.elo, c.limitStrength != 0 ? c.elo : FULL_STRENGTH);
    }
}

TEST(TableSizes, WithinTheWholeThePawnTableKeepsItsSizeUpToAnEighth) {
    Settings settings;  // pawn_hash_size 8
    // The pawn part is an eighth of the total rounded down, at least 1 and at most the set 8; the
    // rest goes to the transposition table up to MAX_HASH_SIZE. So 15 gives 1 and 14, 16 gives 2
    // and 14, and 1000 gives 8 and 992.
    const struct {
        int megabytes, transposition, pawn;
    } cases[] = {
        {2, 1, 1}, {15, 14, 1}, {16, 14, 2}, {64, 56, 8}, {1000, 992, 8}, {INT_MAX, MAX_HASH_SIZE, 8},
    };
    for (const auto& c : cases) {
        const auto sizes = tableSizesWithin(settings, c.megabytes);
        ASSERT_TRUE(sizes) << c.megabytes;
        EXPECT_EQ(sizes->transposition, c.transposition) << c.megabytes;
        EXPECT_EQ(sizes->pawn, c.pawn) << c.megabytes;
    }
    // Each table needs at least 1 MB, so a total below 2 yields no sizes.
    for (int tooSmall : {1, 0, -64, INT_MIN}) EXPECT_FALSE(tableSizesWithin(settings, tooSmall)) << tooSmall;

    // An eighth of 64 would be 8, but the smaller set size wins.
    settings.values[PAWN_HASH_SIZE] = 1;
    EXPECT_EQ(tableSizesWithin(settings, 64)->pawn, 1);
}

// On several threads the pawn tables share the pawn part of the whole, each one up to its set size.
TEST(TableSizes, EveryThreadsPawnTableIsWithinTheWhole) {
    Settings settings;  // pawn_hash_size 8
    const struct {
        int threads, megabytes, transposition, pawn;
        // Counted in entries because a share can be less than a megabyte: 64 threads split 8 MB.
        // The upper limit grows with the threads, so 4 threads in 1000 MB get 4 * 8 = 32 MB, below
        // the eighth of 125.
        std::uint32_t eachThread;  // pawn entries
    } cases[] = {
        {1, 64, 56, 8, pawnEntriesFor(8)},         {4, 64, 56, 8, pawnEntriesFor(2)},
        {4, 1000, 968, 32, pawnEntriesFor(8)},     {64, 64, 56, 8, pawnEntriesFor(8) / 64},
        {256, 2, 1, 1, pawnEntriesFor(1) / 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.megabytes) + " MB");
        settings.values[THREADS] = c.threads;
        const auto sizes = tableSizesWithin(settings, c.megabytes);
        ASSERT_TRUE(sizes);
        EXPECT_EQ(sizes->transposition, c.transposition);
        EXPECT_EQ(sizes->pawn, c.pawn);
        EXPECT_EQ(pawnEntriesOfEachThread(*sizes, c.threads), c.eachThread);
    }
}

TEST(TableSizes, ResizingGivesBothTablesTheirSizesAndKeepsATableWhoseSizeStays) {
    Engine engine{Settings{}};
    ttAllocate(engine.searcher.tt, 16);
    allocatePawnHash(engine.searcher.main.pawns, pawnEntriesFor(8));
    ttStore(engine.searcher.tt, 12345, 3, EXACT, 10, 0x1234);
    // Without this the later checks for a kept or an emptied table would prove nothing.
    ASSERT_NE(ttBestMove(engine.searcher.tt, 12345), 0u);

    // The pair is transposition first, then pawn, in megabytes; only the pawn size changes here.
    ASSERT_TRUE(resizeTables(engine, {16, 2}));
    EXPECT_EQ(engine.searcher.tt.count, ttEntriesFor(16));
    EXPECT_NE(ttBestMove(engine.searcher.tt, 12345), 0u);  // the same size: the same table
    EXPECT_EQ(engine.searcher.main.pawns.count, pawnEntriesFor(2));

    ASSERT_TRUE(resizeTables(engine, {56, 8}));
    EXPECT_EQ(engine.searcher.tt.count, ttEntriesFor(56));
    EXPECT_EQ(ttBestMove(engine.searcher.tt, 12345), 0u);  // a new table, empty
    EXPECT_EQ(engine.searcher.main.pawns.count, pawnEntriesFor(8));
    // The main searcher must still use the engine's own table object after a resize, or it would
    // search with a table that no longer follows the settings.
    EXPECT_EQ(&engine.searcher.main.tt, &engine.searcher.tt);
}

}  // namespace
