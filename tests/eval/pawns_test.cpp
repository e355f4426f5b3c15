#include <gtest/gtest.h>

#include "board/position.h"
#include "board/random.h"
#include "eval/eval_fixture.h"
#include "eval/pawns.h"
#include "frontend/state.h"

class PawnStructure : public EngineTables {};

TEST_F(PawnStructure, HandScoredStructures) {
    const struct {
        const char* fen;
        int phase;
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
    };
    for (const auto& c : cases) {
        setFen(c.fen);
        EXPECT_EQ(pawnStructure(c.phase), c.score) << c.fen << " phase " << c.phase;
    }
}

TEST_F(PawnStructure, NoPawnsScoreZeroAndStillStoreAnEntry) {
    setFen("4k3/8/8/8/8/8/8/4K2R w - - 0 1");
    for (int phase = 0; phase < 3; ++phase) {
        EXPECT_EQ(pawnStructure(phase), 0);
        const std::uint64_t key = pawnKey(phase);
        const PawnHashEntry& entry = pawnHashTable[key % pawnHashEntryCount];
        EXPECT_EQ(entry.key, key);
        EXPECT_EQ(entry.score, 0);
    }
}

TEST_F(PawnStructure, KeyJoinsTheEightChunksAndThePhase) {
    setFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const std::uint64_t chunks = pawnChunkKeys[0xFF00][0] ^ pawnChunkKeys[0][1] ^ pawnChunkKeys[0][2] ^
                                 pawnChunkKeys[0][3] ^ pawnChunkKeys[0][4] ^ pawnChunkKeys[0][5] ^
                                 pawnChunkKeys[0][6] ^ pawnChunkKeys[0x00FF][7];
    for (int phase = 0; phase < 3; ++phase) EXPECT_EQ(pawnKey(phase), chunks ^ castleKeys[phase]);
    EXPECT_NE(pawnKey(0), pawnKey(2));
}

TEST_F(PawnStructure, TheSamePawnsScoreByPhase) {
    setFen("4k3/7p/3P4/8/8/8/8/4K3 w - - 0 1");
    EXPECT_NE(pawnStructure(0), pawnStructure(2));
}

TEST_F(PawnStructure, AStoredEntryIsTrustedByItsKey) {
    setFen("4k3/p7/3PP3/8/8/8/8/K7 w - - 0 1");
    const std::uint64_t key = pawnKey(1);
    PawnHashEntry& entry = pawnHashTable[key % pawnHashEntryCount];
    entry = {key, 12345};
    EXPECT_EQ(pawnStructure(1), 12345);
    entry.key = ~key;
    EXPECT_NE(pawnStructure(1), 12345);
    EXPECT_EQ(entry.key, key);
}

TEST_F(PawnStructure, AllocationSetsEveryKeyToAllOnesAndClearingSetsThemToZero) {
    setFen("4k3/p7/8/8/3PP3/8/8/K7 w - - 0 1");
    allocatePawnHash();
    EXPECT_EQ(pawnHashEntryCount, pawn_hash_entries);
    bool allOnes = true;
    for (std::uint32_t i = 0; i < pawnHashEntryCount; ++i) allOnes = allOnes && pawnHashTable[i].key == ~std::uint64_t{0};
    EXPECT_TRUE(allOnes);

    const int score = pawnStructure(0);
    const std::uint32_t index = pawnKey(0) % pawnHashEntryCount;
    clearPawnHashKeys();
    bool allZero = true;
    for (std::uint32_t i = 0; i < pawnHashEntryCount; ++i) allZero = allZero && pawnHashTable[i].key == 0;
    EXPECT_TRUE(allZero);
    EXPECT_EQ(pawnHashTable[index].score, score);
    EXPECT_EQ(pawnStructure(0), score);
}

TEST_F(PawnStructure, MirroredPawnsScoreTheOpposite) {
    for (const char* fen : {"r3k3/p1pb4/5np1/3N4/2B1P3/1P6/P6P/4K2R w Kq - 0 1",
                            "rnbqkbnr/pp3ppp/4p3/2pp4/3P4/2P1P3/PP3PPP/RNBQKBNR w KQkq - 0 1",
                            "4k3/1p1p1p2/1P6/P1p2P2/2P3pp/6P1/7P/4K3 w - - 0 1"}) {
        for (int phase = 0; phase < 3; ++phase) {
            setFen(fen);
            const int score = pawnStructure(phase);
            const int pawns = popCount(board_desc[WP] | board_desc[BP]);
            setFen(mirrorFen(fen));
            EXPECT_NEAR(pawnStructure(phase), -score, 2 * pawns) << fen << " phase " << phase;
        }
    }
}

TEST_F(PawnStructure, AnyWholeNumberOfMegabytesAddressesByTheRemainder) {
    const std::uint32_t defaultEntries = pawn_hash_entries;
    pawn_hash_entries = 3 * 65536;
    allocatePawnHash();
    setFen("4k3/p7/8/8/3PP3/8/8/K7 w - - 0 1");
    const int score = pawnStructure(2);
    EXPECT_EQ(pawnHashTable[pawnKey(2) % pawnHashEntryCount].key, pawnKey(2));
    EXPECT_EQ(pawnStructure(2), score);
    pawn_hash_entries = defaultEntries;
    allocatePawnHash();
    EXPECT_EQ(pawnHashEntryCount, defaultEntries);
}

TEST_F(PawnStructure, ATableThatCannotBeAllocatedIsAnAssertion) {
    EXPECT_DEATH(
        {
            pawn_hash_entries = 0;
            allocatePawnHash();
        },
        "eval:[0-9]+: Assertion `pawnHashTable != NULL' failed");
}
