/*
 * Pins down the random generator and the hash keys drawn from it. The first tests compare the
 * generator with std::mt19937; the next check the key tables by value, by number of draws and by
 * repeatability. The last ones change one field of a position at a time and XOR the keys before
 * and after, which cancels everything but the term that changed. The generator and tables are
 * shared by the whole process, so tests seed or build what they need first.
 */
#include "board/random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "board/position.h"
#include "movegen/attacks.h"
#include "movegen/board_setup.h"

namespace {

// A bare position record: the generator's own state must stay as the tests leave it.
class RandomTest : public ::testing::Test {
protected:
    Position pos;
};

TEST_F(RandomTest, NeverSeededGeneratorStartsFromTheDefaultSeed) {
    // Only a fresh process shows a generator nothing has drawn from yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The comparison runs in the child process and comes back as its exit code. 3499211612 is the
    // first output of a default-constructed std::mt19937.
    EXPECT_EXIT(std::exit(random32() == 3499211612u ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_F(RandomTest, Random64JoinsTwoDrawsHighFirst) {
    seedRandom(7);
    // Declarators are evaluated left to right, so high is certain to be the first draw; two calls
    // inside one expression would have no fixed order.
    const std::uint64_t high = random32(), low = random32();
    seedRandom(7);
    EXPECT_EQ(random64(), high << 32 | low);
}

TEST_F(RandomTest, SeedingRestartsTheSequenceAsTheStandardEngineDoes) {
    seedRandom(135968);
    std::mt19937 reference(135968);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(random32(), reference()) << "draw " << i;
}

TEST_F(RandomTest, KeyTablesHoldTheirCheckValues) {
    buildTablesOnce();
    // Book records are looked up by position key, so a change to these values would make existing
    // book files miss.
    EXPECT_EQ(pieceKeys[0][0], 0xFD12DE05BFD73E0BULL);
    EXPECT_EQ(castleKeys[15], 0x3A5E963655BB46B3ULL);
    EXPECT_EQ(sideKey, 0xB2DFA3B690C6F9F2ULL);
    EXPECT_EQ(pawnChunkKeys[0][0], 0xF874EE03293771F1ULL);
}

TEST_F(RandomTest, InitKeysDrawsExactlyItsShareOfTheSequence) {
    initKeys();
    std::mt19937 reference(135968);
    // At two draws per 64-bit key this is 525137 keys. One draw more or less would shift the next
    // value.
    reference.discard(1050274);
    EXPECT_EQ(random32(), reference());
}

TEST_F(RandomTest, InitKeysTwiceGivesIdenticalTables) {
    initKeys();
    const std::vector<std::uint64_t> pieces(&pieceKeys[0][0], &pieceKeys[0][0] + 12 * 64);
    const std::vector<std::uint64_t> chunks(&pawnChunkKeys[0][0], &pawnChunkKeys[0][0] + 65536 * 8);
    const std::uint64_t side = sideKey, castle = castleKeys[3];
    initKeys();
    EXPECT_EQ(pieces, std::vector<std::uint64_t>(&pieceKeys[0][0], &pieceKeys[0][0] + 12 * 64));
    EXPECT_EQ(chunks, std::vector<std::uint64_t>(&pawnChunkKeys[0][0], &pawnChunkKeys[0][0] + 65536 * 8));
    EXPECT_EQ(sideKey, side);
    EXPECT_EQ(castleKeys[3], castle);
}

TEST_F(RandomTest, InitialPositionKey) {
    buildTablesOnce();
    setInitialPosition(pos);
    EXPECT_EQ(computeHash(pos), 10806660456262643962ULL);
}

TEST_F(RandomTest, SideCastlingAndEnPassantTermsOfTheKey) {
    buildTablesOnce();
    setInitialPosition(pos);
    const std::uint64_t white = computeHash(pos);
    pos.moving_side = BLACK;
    EXPECT_EQ(computeHash(pos) ^ white, sideKey);
    pos.moving_side = WHITE;
    pos.board_desc[EN_PASS_SQUARE] = squareBit(20);  // e3
    // The en passant square enters the key as its own bit, not through a table: 1 << 20 is
    // 0x100000.
    EXPECT_EQ(computeHash(pos) ^ white, 0x100000ULL);
    pos.board_desc[EN_PASS_SQUARE] = 0;
    pos.castle_flags = W_K_CAS_BIT;
    // The castling table is indexed by the whole flag set, so going from 15 to 1 swaps one key for
    // another.
    EXPECT_EQ(computeHash(pos) ^ white, castleKeys[15] ^ castleKeys[1]);
    pos.castle_flags = 15;
}

TEST_F(RandomTest, EveryPieceOnEverySquareContributesItsOwnKey) {
    buildTablesOnce();
    setInitialPosition(pos);
    const std::uint64_t before = computeHash(pos);
    // The piece layer alone is edited, so the key must come from the layers, not from the mailbox.
    pos.board_desc[WN] |= squareBit(35);  // a second white knight on d5
    EXPECT_EQ(computeHash(pos) ^ before, pieceKeys[WN][35]);
    pos.board_desc[WN] &= ~squareBit(35);
    pos.board_desc[BP] &= ~squareBit(52);  // the black pawn of e7 gone
    EXPECT_EQ(computeHash(pos) ^ before, pieceKeys[BP][52]);
    pos.board_desc[BP] |= squareBit(52);
}

}  // namespace
