#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

#include "search/search_setup.h"
#include "search/ttable_slots.h"
#include "support/engine_records.h"

namespace {

constexpr std::uint64_t KEY = 0x123456789abcdef0ULL;
const Move MOVE_A = makeMoveValue(12, 28, WP, QUIET);
const Move MOVE_B = makeMoveValue(6, 21, WN, QUIET);

class TTableTest : public EngineRecords {
protected:
    void SetUp() override {
        ttClear(tt);
        savedKey = pos.hash;
        pos.hash = KEY;
    }
    void TearDown() override { pos.hash = savedKey; }
    std::uint64_t savedKey = 0;
    int probe(int depth, int alpha, int beta, Move& move) {
        return ttProbe(tt, pos.hash, static_cast<std::int8_t>(depth), alpha, beta, move);
    }
};

}  // namespace

class TTableSize : public EngineRecords {};

TEST_F(TTableSize, EntriesFromMegabytes) {
    EXPECT_EQ(ttEntriesFor(1), 43690u);
    EXPECT_EQ(ttEntriesFor(256), 11184810u);
    // beyond the 32-bit byte count the size is still exact
    EXPECT_EQ(ttEntriesFor(2048), 89478485u);
    EXPECT_EQ(ttEntriesFor(4096), 178956970u);
    EXPECT_EQ(ttEntriesFor(0), 0u);
}

// The slot is the low 32 bits of the key modulo the count, and the tag the quotient, for counts
// from the smallest to the largest and keys at the edges of the 32-bit range.
TEST(TTableSlot, IsTheKeyModuloTheCount) {
    const std::uint32_t counts[] = {1,         2,         3,          43690,       11184810,
                                    89478485,  178956970, 0x7FFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu};
    const std::uint64_t keys[] = {0, 1, KEY, 0xFFFFFFFFull, 0xFFFFFFFEull, 0x80000000ull, 0xFFFFFFFF00000000ull,
                                  11184809, 11184810, 0x9E3779B97F4A7C15ull};
    for (std::uint32_t count : counts) {
        TranspositionTable tt;
        tt.count = count;
        tt.reciprocal = ttReciprocal(count);
        for (std::uint64_t key : keys) {
            const std::uint32_t low = static_cast<std::uint32_t>(key);
            EXPECT_EQ(ttSlot(tt, key), low % count) << count << " " << key;
            // the tag is the quotient plus 1, and 0 for key 0 only
            if (count > 1) {
                EXPECT_EQ(ttPlace(tt, key).tag, key == 0 ? 0 : low / count + 1) << count << " " << key;
            }
        }
    }
}

TEST_F(TTableTest, AllocationIsZeroedAndSized) {
    EXPECT_EQ(tt.count, 43690u);
    Move move = MOVE_A;
    EXPECT_EQ(probe(0, -10, 10, move), TT_NO_SCORE);
    EXPECT_EQ(move, NO_MOVE);
    EXPECT_EQ(ttBestMove(tt, pos.hash), NO_MOVE);
}

TEST_F(TTableTest, NegativeDepthIsStoredAsZero) {
    EXPECT_TRUE(ttStore(tt, pos.hash, -3, EXACT, 42, NO_MOVE));
    Move move;
    EXPECT_EQ(probe(0, -100, 100, move), 42);
    EXPECT_EQ(probe(1, -100, 100, move), TT_NO_SCORE);
}

TEST_F(TTableTest, StoreWithoutMoveKeepsTheSamePositionsMove) {
    ttStore(tt, pos.hash, 4, UPPER_BOUND, 10, MOVE_A);
    ttStore(tt, pos.hash, 5, UPPER_BOUND, 20, NO_MOVE);
    EXPECT_EQ(ttBestMove(tt, pos.hash), MOVE_A);
    // the order key above the low 24 bits is not stored
    ttStore(tt, pos.hash, 6, UPPER_BOUND, 20, withOrderKey(MOVE_B, 150));
    EXPECT_EQ(ttBestMove(tt, pos.hash), MOVE_B);
}

TEST_F(TTableTest, AnotherPositionInTheSlotDropsTheMove) {
    ttStore(tt, pos.hash, 4, EXACT, 10, MOVE_A);
    pos.hash = KEY + tt.count;  // same low-32-bit slot, another key
    EXPECT_EQ(ttBestMove(tt, pos.hash), NO_MOVE);
    Move move = MOVE_B;
    EXPECT_EQ(probe(0, -100, 100, move), TT_NO_SCORE);
    EXPECT_EQ(move, NO_MOVE);
    EXPECT_TRUE(ttStore(tt, pos.hash, 1, UPPER_BOUND, 5, NO_MOVE));
    EXPECT_EQ(ttBestMove(tt, pos.hash), NO_MOVE);
    pos.hash = KEY;
    EXPECT_EQ(ttBestMove(tt, pos.hash), NO_MOVE);
}

TEST_F(TTableTest, ProbeAnswersByBoundType) {
    struct Case {
        std::uint8_t flag;
        int stored, alpha, beta, expected;
    };
    const Case cases[] = {
        {LOWER_BOUND, 120, -50, 100, 100},          // fails high: the window edge
        {LOWER_BOUND, 120, -50, 150, TT_NO_SCORE},
        {LOWER_BOUND, 120, -50, 120, 120},
        {UPPER_BOUND, -80, -50, 100, -50},
        {UPPER_BOUND, -80, -90, 100, TT_NO_SCORE},
        {EXACT, 777, -50, 100, 777},                // exact scores may lie outside the window
    };
    for (const Case& c : cases) {
        ttClear(tt);
        ttStore(tt, pos.hash, 3, c.flag, c.stored, MOVE_A);
        Move move = NO_MOVE;
        EXPECT_EQ(probe(3, c.alpha, c.beta, move), c.expected) << int(c.flag) << " " << c.stored;
        EXPECT_EQ(move, MOVE_A);  // handed back whether or not the score is usable
    }
}

TEST_F(TTableTest, DeeperProbeGetsOnlyTheMove) {
    ttStore(tt, pos.hash, 3, EXACT, 50, MOVE_A);
    Move move = NO_MOVE;
    EXPECT_EQ(probe(4, -100, 100, move), TT_NO_SCORE);
    EXPECT_EQ(move, MOVE_A);
    EXPECT_EQ(probe(3, -100, 100, move), 50);
}

TEST_F(TTableTest, ReplacementFollowsStrengthThenDepth) {
    struct Case {
        std::uint8_t oldFlag;
        int oldDepth;
        std::uint8_t newFlag;
        int newDepth;
        bool written;
    };
    const Case cases[] = {
        {EXACT, 2, LOWER_BOUND, 9, false},       // an exact result is never replaced by a bound
        {EXACT, 2, UPPER_BOUND, 9, false},
        {UPPER_BOUND, 9, LOWER_BOUND, 1, true},  // a stronger bound type whatever the depths
        {LOWER_BOUND, 9, EXACT, 1, true},
        {LOWER_BOUND, 5, LOWER_BOUND, 5, true},  // equal types: at least as deep
        {LOWER_BOUND, 5, LOWER_BOUND, 4, false},
        {EXACT, 5, EXACT, 5, true},
        {EXACT, 5, EXACT, 4, false},
        {LOWER_BOUND, 2, UPPER_BOUND, 1, false},  // a weaker bound only when at least as deep
        {LOWER_BOUND, 2, UPPER_BOUND, 2, true},
    };
    for (const Case& c : cases) {
        ttClear(tt);
        ttStore(tt, pos.hash, static_cast<std::int8_t>(c.oldDepth), c.oldFlag, 11, MOVE_A);
        EXPECT_EQ(ttStore(tt, pos.hash, static_cast<std::int8_t>(c.newDepth), c.newFlag, 22, MOVE_B), c.written)
            << int(c.oldFlag) << "/" << c.oldDepth << " then " << int(c.newFlag) << "/" << c.newDepth;
        EXPECT_EQ(ttBestMove(tt, pos.hash), c.written ? MOVE_B : MOVE_A);
        EXPECT_EQ(ttRead(tt, ttSlot(tt, KEY)).score, c.written ? 22 : 11);
    }
}

TEST_F(TTableTest, QuiescenceStoreIsComparedWithItsOwnDepth) {
    // the stored depth 0 of a quiescence result is compared with -2, not with 0
    ttStore(tt, pos.hash, -1, UPPER_BOUND, 11, NO_MOVE);
    EXPECT_FALSE(ttStore(tt, pos.hash, -2, UPPER_BOUND, 22, NO_MOVE));
    EXPECT_TRUE(ttStore(tt, pos.hash, 0, UPPER_BOUND, 33, NO_MOVE));
}

TEST_F(TTableTest, ClearEmptiesEveryEntry) {
    ttStore(tt, pos.hash, 7, EXACT, 5, MOVE_A);
    ttClear(tt);
    EXPECT_EQ(ttBestMove(tt, pos.hash), NO_MOVE);
    const TTRecord entry = ttRead(tt, ttSlot(tt, KEY));
    EXPECT_EQ(entry.key, 0u);
    EXPECT_EQ(entry.depth, 0);
    EXPECT_EQ(entry.score, 0);
}

TEST_F(TTableTest, UnknownBoundTypeIsReportedAndUnused) {
    ttStore(tt, pos.hash, 3, EXACT, 5, MOVE_A);
    TTRecord damaged = ttRead(tt, ttSlot(tt, KEY));
    damaged.flag = 7;
    ttWrite(tt, ttSlot(tt, KEY), damaged);
    testing::internal::CaptureStderr();
    Move move = NO_MOVE;
    EXPECT_EQ(probe(3, -100, 100, move), TT_NO_SCORE);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("ttable"), std::string::npos) << report;
    EXPECT_NE(report.find("119"), std::string::npos) << report;
    EXPECT_NE(report.find("false"), std::string::npos) << report;
}

// An entry whose two words come from two different stores (another thread wrote half of it)
// carries neither store's key: the probe finds nothing and no move, whether the stores were of
// two keys of the slot or of one key with results that differ in a single field.
TEST_F(TTableTest, EntryWithWordsOfTwoStoresIsNotFound) {
    struct Store {
        std::uint64_t key;
        std::int8_t depth;
        std::uint8_t flag;
        int score;
        Move move;
    };
    const std::uint64_t other = KEY + (std::uint64_t{1} << 40);  // the same slot
    ASSERT_EQ(ttSlot(tt, other), ttSlot(tt, KEY));
    const struct {
        const char* name;
        Store first, second;
    } cases[] = {
        {"another key", {other, 9, EXACT, -300, MOVE_B}, {KEY, 4, LOWER_BOUND, 120, MOVE_A}},
        {"another quotient", {KEY + tt.count, 4, EXACT, 120, MOVE_B}, {KEY, 4, EXACT, 120, MOVE_A}},
        {"another bound type", {KEY, 4, LOWER_BOUND, 120, MOVE_A}, {KEY, 4, EXACT, 120, MOVE_A}},
        {"another score by one", {KEY, 4, EXACT, 120, MOVE_A}, {KEY, 4, EXACT, 121, MOVE_A}},
        {"another move", {KEY, 4, EXACT, 120, MOVE_A}, {KEY, 4, EXACT, 120, MOVE_B}},
    };
    TTEntry& slot = tt.entries[ttSlot(tt, KEY)];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ttClear(tt);
        std::uint64_t words[2][2];
        for (int s = 0; s < 2; ++s) {
            const Store& store = s == 0 ? c.first : c.second;
            ASSERT_TRUE(ttStore(tt, store.key, store.depth, store.flag, store.score, store.move));
            words[s][0] = slot.check;
            words[s][1] = slot.data;
        }
        for (int checkFrom = 0; checkFrom < 2; ++checkFrom) {
            slot.check = words[checkFrom][0];
            slot.data = words[1 - checkFrom][1];
            for (const std::uint64_t key : {c.first.key, c.second.key}) {
                Move move = MOVE_B;
                EXPECT_EQ(ttProbe(tt, key, 0, -1000, 1000, move), TT_NO_SCORE) << checkFrom << " " << key;
                EXPECT_EQ(move, NO_MOVE);
                EXPECT_EQ(ttBestMove(tt, key), NO_MOVE);
            }
        }
    }
}

// Every record comes back field for field from its two words, for keys at the edges of the slots
// and quotients, in the smallest table and the default one, and is not taken for another key of
// its slot; the record of key 0 with every field 0 is the zeroed entry.
TEST(TTablePacking, RecordsComeBackWholeFromTheirSlot) {
    const TTRecord records[] = {
        {0, EXACT, 0, 0, 0},
        {0, LOWER_BOUND, std::numeric_limits<std::int32_t>::max(), 127, 0xFFFFFF},
        {0, UPPER_BOUND, std::numeric_limits<std::int32_t>::min(), 1, MOVE_A},
        {0, EXACT, -(MATE - 3), 127, MOVE_B},
        {0, 0xFF, -1, 0, 1},  // a bound type the table never writes is still kept as written
    };
    for (const int megabytes : {1, 256}) {
        TranspositionTable tt;
        ttAllocate(tt, megabytes);
        const std::uint64_t n = tt.count;
        const std::uint64_t keys[] = {
            0, 1, n - 1, n, KEY, 0xFFFFFFFFull, 0xFFFFFFFFull / n * n,  // the largest quotient
            0xFFFFFFFF00000000ull, ~std::uint64_t{0}, std::uint64_t{1} << 32,
        };
        for (const std::uint64_t key : keys) {
            const std::uint32_t slot = ttSlot(tt, key);
            const std::uint64_t low = static_cast<std::uint32_t>(key);
            const std::uint64_t sameSlot[] = {key ^ std::uint64_t{1} << 32, low >= n ? key - n : key + n};
            for (TTRecord record : records) {
                record.key = key;
                SCOPED_TRACE(testing::Message() << megabytes << " MB, key " << key << ", score " << record.score);
                ttWrite(tt, slot, record);
                const TTRecord read = ttRead(tt, slot);
                EXPECT_EQ(read.key, record.key);
                EXPECT_EQ(read.flag, record.flag);
                EXPECT_EQ(read.score, record.score);
                EXPECT_EQ(read.depth, record.depth);
                EXPECT_EQ(read.move, record.move);
                EXPECT_EQ(ttBestMove(tt, key), record.move);
                for (const std::uint64_t otherKey : sameSlot) {
                    ASSERT_EQ(ttSlot(tt, otherKey), slot);
                    Move move = MOVE_A;
                    EXPECT_EQ(ttProbe(tt, otherKey, 0, -1000, 1000, move), TT_NO_SCORE) << otherKey;
                    EXPECT_EQ(move, NO_MOVE);
                }
            }
            ttWrite(tt, slot, TTRecord{});
            EXPECT_EQ(tt.entries[slot].check, 0u);
            EXPECT_EQ(tt.entries[slot].data, 0u);
        }
    }
}

// Threads storing into and probing the same few slots at once: every entry a probe finds is one
// that some store wrote whole, its score and move those its key was stored with.
TEST_F(TTableTest, ConcurrentStoresAreReadWholeOrNotAtAll) {
    constexpr int KEYS = 64, ROUNDS = 20000;
    const auto keyOf = [&](int k) { return KEY + (std::uint64_t(k % 4) << 40) + std::uint64_t(k / 4); };
    const auto scoreOf = [](std::uint64_t key) { return static_cast<int>(key % 100000); };
    const auto moveOf = [](std::uint64_t key) { return makeMoveValue(key % 64, (key / 64) % 64, WN, QUIET); };
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < ROUNDS; ++round) {
                const std::uint64_t key = keyOf((round * 7 + t * 13) % KEYS);
                if ((round + t) % 2 == 0) {
                    ttStore(tt, key, static_cast<std::int8_t>(round % 20), EXACT, scoreOf(key), moveOf(key));
                    continue;
                }
                Move move = NO_MOVE;
                const int score = ttProbe(tt, key, 0, -1000000, 1000000, move);
                if (score != TT_NO_SCORE && (score != scoreOf(key) || move != moveOf(key))) ++wrong;
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
}
