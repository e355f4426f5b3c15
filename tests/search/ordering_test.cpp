#include <gtest/gtest.h>

#include <map>

#include "movegen/generate.h"
#include "search/search_setup.h"
#include "support/engine_records.h"

namespace {

constexpr int PLY = 4;

// Every move of the position with its ordering key, by its coordinate text.
std::map<std::string, int> keysOf(Engine& engine, const std::string& fen, bool quiescence, const std::string& hashMoveText = "") {
    setUpSearch(engine, fen);
    Position& pos = engine.game.pos;
    const Move hashMove = hashMoveText.empty() ? NO_MOVE : moveBits(parseMove(pos, hashMoveText));
    MoveList list;
    if (quiescence)
        generateCaptures(pos, list);
    else
        generateMoves(pos, list);
    orderMoves(pos, engine.searcher.main.killerMoves, list, quiescence, PLY, hashMove);
    std::map<std::string, int> keys;
    for (std::uint32_t i = 0; i < list.count; ++i) {
        keys[moveToString(list.moves[i])] = moveOrderKey(list.moves[i]);
        if (i > 0) {
            EXPECT_GT(list.moves[i - 1], list.moves[i]) << "not sorted at " << i;
        }
    }
    return keys;
}

const std::string CAPTURES_FEN = "7k/8/8/4q3/3P4/b6n/4p1B1/1N2K3 w - - 0 1";
const std::string PROMOTIONS = "r1r4k/1P6/8/8/8/8/8/4K3 w - - 0 1";
const std::string EN_PASSANT_FEN = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";
const std::string EXCHANGES = "4k3/r7/4p3/3p4/8/8/8/Q2RK3 w - - 0 1";

}  // namespace

class Ordering : public EngineRecords {};

// The same captures by White and, on the board turned round, by Black.
TEST_F(Ordering, MainSearchCapturesByVictimAndAttacker) {
    const struct {
        std::string fen;
        std::map<std::string, int> expected;
    } cases[] = {
        // pawn takes queen, king takes pawn, knight takes bishop, bishop takes knight, two quiet moves
        {CAPTURES_FEN, {{"d4e5", 229}, {"e1e2", 207}, {"b1a3", 216}, {"g2h3", 216}, {"d4d5", 100}, {"b1c3", 100}}},
        {"1n2k3/4P1b1/B6N/3p4/4Q3/8/8/7K b - - 0 1",
         {{"d5e4", 229}, {"e8e7", 207}, {"b8a6", 216}, {"g7h6", 216}, {"d5d4", 100}, {"b8c6", 100}}},
    };
    for (const auto& c : cases) {
        const auto keys = keysOf(engine, c.fen, false);
        for (const auto& [move, key] : c.expected) EXPECT_EQ(keys.at(move), key) << c.fen << " " << move;
    }
}

TEST_F(Ordering, HashMoveAndPromotionsComeFirst) {
    auto keys = keysOf(engine, CAPTURES_FEN, false, "b1a3");
    EXPECT_EQ(keys.at("b1a3"), 255);
    EXPECT_EQ(keys.at("d4e5"), 229);

    keys = keysOf(engine, PROMOTIONS, false);
    EXPECT_EQ(keys.at("b7a8q"), 254);  // a capturing promotion is a promotion first
    EXPECT_EQ(keys.at("b7c8n"), 254);
    EXPECT_EQ(keys.at("b7b8r"), 254);

    keys = keysOf(engine, PROMOTIONS, false, "b7c8q");
    EXPECT_EQ(keys.at("b7c8q"), 255);
    EXPECT_EQ(keys.at("b7c8r"), 254);

    keys = keysOf(engine, PROMOTIONS, true, "e1e2");  // a quiet hash move in quiescence
    EXPECT_EQ(keys.count("e1e2"), 0u);
    EXPECT_EQ(keys.at("b7a8q"), 254);
}

TEST_F(Ordering, EnPassantIsAPawnTakingAPawn) {
    EXPECT_EQ(keysOf(engine, EN_PASSANT_FEN, false).at("e5d6"), 211);
    EXPECT_EQ(keysOf(engine, EN_PASSANT_FEN, true).at("e5d6"), 200);
}

TEST_F(Ordering, QuiescenceCapturesByExchange) {
    const auto keys = keysOf(engine, EXCHANGES, true);
    EXPECT_EQ(keys.at("d1d5"), 46);   // rook takes a pawn that a pawn defends: 1 - 5
    EXPECT_EQ(keys.at("a1a7"), 205);  // queen takes an undefended rook
    EXPECT_EQ(keys.size(), 2u);
    // the exchange test leaves the position as it was
    const PositionSnapshot before = PositionSnapshot::take(pos);
    keysOf(engine, EXCHANGES, true);
    EXPECT_EQ(PositionSnapshot::take(pos), before);
}

TEST_F(Ordering, KillersMatchBySquaresOnly) {
    clearKillers(ctx.killerMoves);
    // stored as a rook move; the king now standing on e1 matches it all the same
    storeKiller(ctx.killerMoves, PLY, makeMoveValue(4, 5, WR, QUIET));
    storeKiller(ctx.killerMoves, PLY, makeMoveValue(4, 11, WQ, QUIET));
    setBoardFromFEN(pos, CAPTURES_FEN);
    MoveList list;
    generateMoves(pos, list);
    orderMoves(pos, ctx.killerMoves, list, false, PLY, NO_MOVE);
    std::map<std::string, int> keys;
    for (std::uint32_t i = 0; i < list.count; ++i) keys[moveToString(list.moves[i])] = moveOrderKey(list.moves[i]);
    EXPECT_EQ(keys.at("e1d2"), 150);  // killer 1
    EXPECT_EQ(keys.at("e1f1"), 149);  // killer 2
    EXPECT_EQ(keys.at("b1d2"), 100);  // the same to-square from elsewhere
    // another ply has its own killers
    orderMoves(pos, ctx.killerMoves, list, false, PLY + 1, NO_MOVE);
    for (std::uint32_t i = 0; i < list.count; ++i) {
        if (!isCapture(list.moves[i])) {
            EXPECT_EQ(moveOrderKey(list.moves[i]), 100);
        }
    }
}

TEST_F(Ordering, StoreKillerShiftsSwapsOrKeeps) {
    clearKillers(ctx.killerMoves);
    const Move a = makeMoveValue(12, 28, WP, QUIET), b = makeMoveValue(6, 21, WN, QUIET);
    storeKiller(ctx.killerMoves, 3, a);
    storeKiller(ctx.killerMoves, 3, b);
    EXPECT_EQ(ctx.killerMoves[3].from1, 6u);
    EXPECT_EQ(ctx.killerMoves[3].to1, 21u);
    EXPECT_EQ(ctx.killerMoves[3].from2, 12u);
    EXPECT_EQ(ctx.killerMoves[3].to2, 28u);
    storeKiller(ctx.killerMoves, 3, a);  // the second killer: the two swap
    EXPECT_EQ(ctx.killerMoves[3].from1, 12u);
    EXPECT_EQ(ctx.killerMoves[3].from2, 6u);
    storeKiller(ctx.killerMoves, 3, a);  // the first killer: nothing changes
    EXPECT_EQ(ctx.killerMoves[3].from1, 12u);
    EXPECT_EQ(ctx.killerMoves[3].to1, 28u);
    EXPECT_EQ(ctx.killerMoves[3].from2, 6u);
    EXPECT_EQ(ctx.killerMoves[3].to2, 21u);
    clearKillers(ctx.killerMoves);
    EXPECT_EQ(ctx.killerMoves[3].from1 | ctx.killerMoves[3].to1 | ctx.killerMoves[3].from2 | ctx.killerMoves[3].to2, 0u);
}

TEST_F(Ordering, EqualKeysAreOrderedByTheMoveBits) {
    setUpSearch(engine, "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1");
    MoveList list;
    generateMoves(pos, list);
    orderMoves(pos, ctx.killerMoves, list, false, PLY, NO_MOVE);
    // castling carries the highest kind flags, so among the quiet moves it comes first
    EXPECT_EQ(moveToString(list.moves[0]), "e1g1");
    EXPECT_EQ(moveToString(list.moves[1]), "e1c1");
}
