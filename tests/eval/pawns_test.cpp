/*
 * Checks the pawn structure score and the hash table that keeps it. The tests set a position with
 * setFen, call pawnStructure for a phase from 0 to 2, then work out the slot themselves as pawnKey
 * modulo the table's count to see what was stored. Several tests plant, clear or resize entries in
 * ctx.pawns, so a call's answer depends on what the table holds at that moment. The last test
 * needs no table: it compares whole-number and double rounding of weighted terms.
 */
#include <gtest/gtest.h>

#include "board/position.h"
#include "board/random.h"
#include "eval/eval_fixture.h"
#include "eval/pawns.h"
#include "frontend/engine.h"

class PawnStructure : public EngineTables {};

TEST_F(PawnStructure, HandScoredStructures) {
    const struct {
        const char* fen;
        int phase;
        // Seen from White whoever is to move: a lone pawn on d2 gives -12, one on d7 gives 12.
        // Pawns are not counted as material, so three white pawns on e2, e3 and e4 against one on
        // a7 still come to -41.
        int score;
    } cases[] = {
        {"4k3/7p/3P4/8/8/8/8/4K3 w - - 0 1", 0, 32},
        {"4k3/7p/3P4/8/8/8/8/4K3 w - - 0 1", 1, 48},
        {"4k3/7p/3P4/8/8/8/8/4K3 w - - 0 1", 2, 88},
        {"4k3/7p/3P4/8/8/8/2p5/4K3 w - - 0 1", 0, 16},
        {"4k3/p7/8/8/4P3/4P3/4P3/K7 w - - 0 1", 0, -41},
        {"4k3/p7/8/8/3PP3/8/8/K7 w - - 0 1", 0, 34},
        {"4k3/p7/3PP3/8/8/8/8/K7 w - - 0 1", 0, 82},
        {"qq5k/4p3/3pNp2/8/8/8/8/QQ4K1 w - - 0 1", 1, 2},
        {"qq5k/8/3pNp2/8/8/8/8/QQ4K1 w - - 0 1", 1, -6},
        {"r3k3/p1pb4/5np1/3N4/2B1P3/1P6/P6P/4K2R w Kq - 0 1", 1, 29},
        {"8/1b2bk2/3P4/7p/Q7/8/2K5/8 b - - 0 1", 2, 77},
        {"6k1/B1p5/1p6/8/8/8/8/6K1 w - - 0 1", 2, -10},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0},
        {"4k3/8/8/8/8/8/3P4/4K3 w - - 0 1", 1, -12},
        {"4k3/3p4/8/8/8/8/8/4K3 w - - 0 1", 1, 12},
    };
    // The first three rows have the same pawns and differ only in phase, so they also fail if one
    // phase is answered from another's entry.
    for (const auto& c : cases) {
        setFen(c.fen);
        EXPECT_EQ(pawnStructure(pos, ctx.pawns, c.phase), c.score) << c.fen << " phase " << c.phase;
    }
}

TEST_F(PawnStructure, NoPawnsScoreZeroAndStillStoreAnEntry) {
    setFen("4k3/8/8/8/8/8/8/4K2R w - - 0 1");
    for (int phase = 0; phase < 3; ++phase) {
        EXPECT_EQ(pawnStructure(pos, ctx.pawns, phase), 0);
        const std::uint64_t key = pawnKey(pos, phase);
        const PawnHashEntry& entry = ctx.pawns.entries[key % ctx.pawns.count];
        // A score of 0 would not prove that anything was stored; the matching key does.
        EXPECT_EQ(entry.key, key);
        EXPECT_EQ(entry.score, 0);
    }
}

TEST_F(PawnStructure, KeyJoinsTheEightChunksAndThePhase) {
    setFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    // Each colour's 64 squares are cut into four 16-bit chunks, White's at 0 to 3 and Black's at 4
    // to 7. White's second rank is the high byte of chunk 0 (0xFF00), Black's seventh the low byte
    // of chunk 7 (0x00FF). An empty chunk still adds its key for 0.
    const std::uint64_t chunks = pawnChunkKeys[0xFF00][0] ^ pawnChunkKeys[0][1] ^ pawnChunkKeys[0][2] ^
                                 pawnChunkKeys[0][3] ^ pawnChunkKeys[0][4] ^ pawnChunkKeys[0][5] ^
                                 pawnChunkKeys[0][6] ^ pawnChunkKeys[0x00FF][7];
    for (int phase = 0; phase < 3; ++phase) EXPECT_EQ(pawnKey(pos, phase), chunks ^ castleKeys[phase]);
    EXPECT_NE(pawnKey(pos, 0), pawnKey(pos, 2));
}

TEST_F(PawnStructure, TheSamePawnsScoreByPhase) {
    setFen("4k3/7p/3P4/8/8/8/8/4K3 w - - 0 1");
    EXPECT_NE(pawnStructure(pos, ctx.pawns, 0), pawnStructure(pos, ctx.pawns, 2));
}

TEST_F(PawnStructure, AStoredEntryIsTrustedByItsKey) {
    setFen("4k3/p7/3PP3/8/8/8/8/K7 w - - 0 1");
    const std::uint64_t key = pawnKey(pos, 1);
    PawnHashEntry& entry = ctx.pawns.entries[key % ctx.pawns.count];
    // A score the evaluation would not give shows that the next call returns the stored value
    // without computing.
    entry = {key, 12345};
    EXPECT_EQ(pawnStructure(pos, ctx.pawns, 1), 12345);
    // The slot is chosen by the position's own key, so the changed entry is still the one looked
    // at. It no longer matches, and the score is computed and stored over it.
    entry.key = ~key;
    EXPECT_NE(pawnStructure(pos, ctx.pawns, 1), 12345);
    EXPECT_EQ(entry.key, key);
}

TEST_F(PawnStructure, AllocationSetsEveryKeyToAllOnesAndClearingSetsThemToZero) {
    setFen("4k3/p7/8/8/3PP3/8/8/K7 w - - 0 1");
    const std::uint32_t defaultEntries = 8 * PAWN_ENTRIES_PER_MEGABYTE;
    allocatePawnHash(ctx.pawns, defaultEntries);
    EXPECT_EQ(ctx.pawns.count, defaultEntries);
    bool allOnes = true;
    // Folded into one flag, so a failure is reported once and not for each entry.
    for (std::uint32_t i = 0; i < ctx.pawns.count; ++i) allOnes = allOnes && ctx.pawns.entries[i].key == ~std::uint64_t{0};
    EXPECT_TRUE(allOnes);

    const int score = pawnStructure(pos, ctx.pawns, 0);
    const std::uint32_t index = pawnKey(pos, 0) % ctx.pawns.count;
    clearPawnHashKeys(ctx.pawns);
    bool allZero = true;
    for (std::uint32_t i = 0; i < ctx.pawns.count; ++i) allZero = allZero && ctx.pawns.entries[i].key == 0;
    EXPECT_TRUE(allZero);
    // Clearing touches the keys alone. The score here is 34, as in the table of cases, so a wiped
    // score would show.
    EXPECT_EQ(ctx.pawns.entries[index].score, score);
    EXPECT_EQ(pawnStructure(pos, ctx.pawns, 0), score);
}

TEST_F(PawnStructure, MirroredPawnsScoreTheOpposite) {
    for (const char* fen : {"r3k3/p1pb4/5np1/3N4/2B1P3/1P6/P6P/4K2R w Kq - 0 1",
                            "rnbqkbnr/pp3ppp/4p3/2pp4/3P4/2P1P3/PP3PPP/RNBQKBNR w KQkq - 0 1",
                            "4k3/1p1p1p2/1P6/P1p2P2/2P3pp/6P1/7P/4K3 w - - 0 1"}) {
        for (int phase = 0; phase < 3; ++phase) {
            setFen(fen);
            const int score = pawnStructure(pos, ctx.pawns, phase);
            const int pawns = popCount(pos.board_desc[WP] | pos.board_desc[BP]);
            setFen(mirrorFen(fen));
            // The two scores need not cancel exactly: 2 points are allowed for each pawn on the
            // board, so the first position, with 7 pawns, may be off by 14.
            EXPECT_NEAR(pawnStructure(pos, ctx.pawns, phase), -score, 2 * pawns) << fen << " phase " << phase;
        }
    }
}

TEST_F(PawnStructure, AnyWholeNumberOfMegabytesAddressesByTheRemainder) {
    const std::uint32_t defaultEntries = 8 * PAWN_ENTRIES_PER_MEGABYTE;
    // 196608 entries is no power of two, so masking the key with count - 1 would not reach every
    // slot as the remainder does.
    allocatePawnHash(ctx.pawns, 3 * 65536);
    setFen("4k3/p7/8/8/3PP3/8/8/K7 w - - 0 1");
    const int score = pawnStructure(pos, ctx.pawns, 2);
    EXPECT_EQ(ctx.pawns.entries[pawnKey(pos, 2) % ctx.pawns.count].key, pawnKey(pos, 2));
    EXPECT_EQ(pawnStructure(pos, ctx.pawns, 2), score);
    allocatePawnHash(ctx.pawns, defaultEntries);
    EXPECT_EQ(ctx.pawns.count, defaultEntries);
}

TEST_F(PawnStructure, ATableThatCannotBeAllocatedIsAnAssertion) {
    // The assertion ends a child process, so the table of this process is left as it was.
    EXPECT_DEATH(
        {
            allocatePawnHash(ctx.pawns, 0);
        },
        "eval:[0-9]+: Assertion `pawnHashTable != NULL' failed");
}

// The whole-number form of a weighted term rounds like the double sum, on both sides of zero.
TEST(ScaledTerms, AddLikeTheirProducts) {
    for (double weight : {1.0, 1.2, 1.5, 2.0, 3.5}) {
        for (int value = -20; value <= 20; ++value) {
            const double product = value * weight;
            // Weights such as 1.2 have no exact binary form, so the product is first confirmed as
            // one that scaledTerm can carry.
            ASSERT_TRUE(exactlyScaled(product)) << product;
            for (int total = -3000; total <= 3000; ++total)
                ASSERT_EQ(addScaled(total, scaledTerm(product)), addScaled(total, product)) << total << " + " << product;
        }
    }
}
