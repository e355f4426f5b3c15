#include "movegen/generate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "movegen/board_setup.h"
#include "support/engine_records.h"

namespace {

class GenerateTest : public EngineRecords {
protected:
    // The static inside buildTablesOnce keeps suites that share a program from building the tables
    // a second time.
    static void SetUpTestSuite() { buildTablesOnce(); }
    // ASSERT_TRUE can return only from a function without a result, hence void. A failure leaves
    // this helper but not the test that called it.
    void setFen(const char* fen) { ASSERT_TRUE(setBoardFromFEN(pos, fen)) << fen; }
    MoveList all() {
        MoveList list;
        generateMoves(pos, list);
        return list;
    }
    MoveList captures() {
        MoveList list;
        generateCaptures(pos, list);
        return list;
    }
    // Compares the whole value: a move with the right squares but another kind, piece, promotion
    // or order key does not count as found.
    static bool contains(const MoveList& list, Move m) {
        for (std::uint32_t i = 0; i < list.count; ++i)
            if (list.moves[i] == m) return true;
        return false;
    }
};

// Positions with every kind of move: castling, en passant, promotions, pins and checks.
const char* const variedPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "4k3/1P4P1/8/8/8/8/1p4p1/4K3 b - - 0 1",
};

TEST_F(GenerateTest, InitialPositionInOrder) {
    setInitialPosition(pos);
    // Knights come before pawns; within a kind the origin square ascends from a1, then the target,
    // so a2a3 stands before a2a4.
    const std::vector<std::string> expected = {"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "a2a4", "b2b3",
                                               "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
                                               "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"};
    const MoveList list = all();
    EXPECT_EQ(moveTexts(list), expected);
    // Origin 12 in bits 0 to 5, target 28 in bits 6 to 11, piece 5 (white pawn) from bit 12: 12 +
    // 28 * 64 + 5 * 4096 = 0x570C. The kind, from bit 16, is zero for a quiet move.
    EXPECT_EQ(list.moves[13], 0x570Cu);  // e2e4
    EXPECT_EQ(captures().count, 0u);
}

TEST_F(GenerateTest, PromotionOrdersOfPushAndCapture) {
    setFen("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    // Pushes run queen, bishop, rook, knight, but captures queen, bishop, knight, rook, so the two
    // orders have to be kept apart.
    const std::vector<std::string> expected = {"b7b8q", "b7b8b", "b7b8r", "b7b8n", "b7a8q", "b7a8b", "b7a8n",
                                               "b7a8r", "e1d1", "e1f1", "e1d2", "e1e2", "e1f2"};
    const MoveList list = all();
    EXPECT_EQ(moveTexts(list), expected);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(moveKind(list.moves[i]), PROMOTION);
    for (int i = 4; i < 8; ++i) EXPECT_EQ(moveKind(list.moves[i]), CAPTURE_PROMOTION);
    // Of the promotions only those to a queen are listed, and the push to b8 is among them
    // although it takes nothing.
    EXPECT_EQ(moveTexts(captures()), (std::vector<std::string>{"b7b8q", "b7a8q"}));
    EXPECT_EQ(captures().moves[1], makeMoveValue(sq("b7"), sq("a8"), WP, CAPTURE_PROMOTION, QUEEN));
}

TEST_F(GenerateTest, MoveValuesOfCastlingEnPassantAndPromotion) {
    setFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    const MoveList white = all();
    // King from e1 (4) to g1 (6) with kind 16; the next value is the same king to c1 (2) with kind
    // 8. The rook's own step is not part of the value.
    EXPECT_TRUE(contains(white, 0x100184u));
    EXPECT_TRUE(contains(white, 0x80084u));
    setFen("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
    const MoveList black = all();
    // The black king is piece 6: 60 + 62 * 64 + 6 * 4096 = 0x6FBC for e8 to g8, below the same
    // castling kind 16.
    EXPECT_TRUE(contains(black, 0x106FBCu));
    EXPECT_TRUE(contains(black, 0x86EBCu));
    setFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    // e5 (36) to d6 (43) with piece 5 and kind 6, the en-passant kind.
    EXPECT_TRUE(contains(all(), 0x65AE4u));
    setFen("2r1k3/3P4/8/8/8/8/8/4K3 w - - 0 1");
    // d7 (51) to c8 (58) with kind 3, a capturing promotion, and the knight's code 3 from bit 21,
    // which adds 0x600000.
    EXPECT_TRUE(contains(all(), 0x635EB3u));
}

TEST_F(GenerateTest, EnPassantAfterTheDoublePush) {
    setFen("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    // The target e3 is empty and the pawn taken stands on e4, yet the move has to appear among the
    // captures too.
    const Move ep = makeMoveValue(sq("d4"), sq("e3"), BP, EN_PASSANT);
    EXPECT_TRUE(contains(all(), ep));
    EXPECT_TRUE(contains(captures(), ep));
}

// The generator itself looks at the right, the empty squares between king and rook, and attacks on
// the king's square and the one it crosses. An attack on the square where the king lands is left
// to the later legality test.
TEST_F(GenerateTest, CastlingNeedsEmptyAndUnattackedSquares) {
    struct Case {
        const char* fen;
        bool kingSide, queenSide;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},
        {"4k3/8/8/8/8/7b/8/R3K2R w KQ - 0 1", false, true},    // f1 attacked
        {"4k3/8/8/8/8/8/7b/R3K2R w KQ - 0 1", true, true},     // only g1 attacked: legality removes it
        {"4k3/8/8/8/8/8/8/R3K1NR w KQ - 0 1", false, true},    // g1 occupied
        {"4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", true, false},    // b1 occupied
        {"4k3/8/8/8/8/3n4/8/R3K2R w KQ - 0 1", false, false},  // the king in check
        {"4k3/8/8/8/8/8/1r6/R3K2R w KQ - 0 1", true, true},    // b1 attacked does not matter
        {"4k3/8/8/8/8/8/2r5/R3K2R w KQ - 0 1", true, true},    // c1 attacked is left to legality
        {"4k3/8/8/8/8/8/3r4/R3K2R w KQ - 0 1", true, false},   // d1 attacked
        {"4k3/8/8/8/8/8/8/R3K2R w K - 0 1", true, false},      // no queen-side right
    };
    for (const Case& c : cases) {
        setFen(c.fen);
        const MoveList list = all();
        EXPECT_EQ(contains(list, 0x100184u), c.kingSide) << c.fen;
        EXPECT_EQ(contains(list, 0x80084u), c.queenSide) << c.fen;
        // Castling takes nothing, so it stays out of the captures even where the full list has it.
        EXPECT_FALSE(contains(captures(), 0x100184u));
    }
}

// Chess960: every square king and rook pass or land on is empty but for the two; the king's
// square and those it crosses are not attacked, its destination is left to the legality test.
TEST_F(GenerateTest, Chess960CastlingNeedsTheSquaresOfBothPaths) {
    struct Case {
        const char* fen;
        bool kingSide, queenSide;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/1R3KR1 w GB - 0 1", true, true},
        {"4k3/8/8/8/8/8/8/1RN2KR1 w GB - 0 1", true, false},   // c1, which the king crosses, occupied
        {"4k3/8/8/8/8/8/8/1R1N1KR1 w GB - 0 1", true, false},  // d1, the rook's destination, occupied
        {"4k3/8/8/8/8/8/8/NR3KR1 w GB - 0 1", true, true},     // a1 is on neither path
        {"4k3/8/8/8/8/8/8/1R3KRN w GB - 0 1", true, true},     // nor is h1
        {"4k3/8/8/8/8/8/8/2R1K1NR w HC - 0 1", false, true},   // g1 between king and rook
        {"4k3/8/8/8/8/8/3r4/1R3KR1 w GB - 0 1", true, false},  // d1 crossed and attacked
        {"4k3/8/8/8/8/8/2r5/1R3KR1 w GB - 0 1", true, true},   // c1 the destination: legality's
        {"4k3/8/8/8/8/8/1r6/1R3KR1 w GB - 0 1", true, true},   // the b1 rook attacked does not matter
        {"4k3/8/8/8/8/8/6r1/1R3KR1 w GB - 0 1", true, true},   // g1 the destination and the rook's square
        {"4k3/8/8/8/8/8/5r2/1R3KR1 w GB - 0 1", false, false}, // the king in check
        {"4k3/8/8/8/8/8/8/rRK5 w B - 0 1", false, true},       // the king stays; left to legality
    };
    pos.chess960 = true;
    for (const Case& c : cases) {
        setFen(c.fen);
        const MoveList list = all();
        bool kingSide = false, queenSide = false;
        for (std::uint32_t i = 0; i < list.count; ++i) {
            kingSide |= moveKind(list.moves[i]) == KING_CASTLE;
            queenSide |= moveKind(list.moves[i]) == QUEEN_CASTLE;
        }
        EXPECT_EQ(kingSide, c.kingSide) << c.fen;
        EXPECT_EQ(queenSide, c.queenSide) << c.fen;
    }
}

// A set-up whose castling right or en-passant square is not backed by the pieces on the board
// must not get the moves that would conjure or remove a piece.
TEST_F(GenerateTest, DamagedRightsAndTargetsGiveNoMoves) {
    struct Case {
        const char* fen;
        Move forbidden;
    };
    // In order: no rook for the right, an enemy rook on h1, a king on f1 tried from f1 and from
    // e1, a black king away from e8; then en-passant targets with no pawn to take, with a knight
    // on the square, on d3 with White to move, and on the first rank.
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w K - 0 1", 0x100184u},
        {"4k3/8/8/8/8/8/8/4K2r w K - 0 1", 0x100184u},
        {"4k3/8/8/8/8/8/8/R4K2 w Q - 0 1", makeMoveValue(sq("f1"), sq("c1"), WK, QUEEN_CASTLE)},
        {"4k3/8/8/8/8/8/8/R4K2 w Q - 0 1", makeMoveValue(sq("e1"), sq("c1"), WK, QUEEN_CASTLE)},
        {"r6k/8/8/8/8/8/8/4K3 b q - 0 1", 0x86EBCu},
        {"4k3/8/8/8/3p4/8/8/4K3 b - e3 0 1", makeMoveValue(sq("d4"), sq("e3"), BP, EN_PASSANT)},
        {"4k3/8/8/8/3pP3/4N3/8/4K3 b - e3 0 1", makeMoveValue(sq("d4"), sq("e3"), BP, EN_PASSANT)},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d3 0 1", makeMoveValue(sq("e5"), sq("d3"), WP, EN_PASSANT)},
        {"4k3/8/8/8/8/8/P7/1p2K3 w - b1 0 1", makeMoveValue(sq("a2"), sq("b1"), WP, EN_PASSANT)},
    };
    for (const Case& c : cases) {
        setFen(c.fen);
        EXPECT_FALSE(contains(all(), c.forbidden)) << c.fen;
        EXPECT_FALSE(contains(captures(), c.forbidden)) << c.fen;
    }
    // Only the en-passant kind is forbidden here: the d4 pawn can still take the knight on e3 as
    // an ordinary capture.
    setFen("4k3/8/8/8/3pP3/4N3/8/4K3 b - e3 0 1");
    EXPECT_TRUE(contains(all(), makeMoveValue(sq("d4"), sq("e3"), BP, CAPTURE)));
}

// Pieces by kind in the fixed order; per piece its quiet moves first, each group ascending.
TEST_F(GenerateTest, OrderOfPiecesAndTargets) {
    // Gives a move's place in the fixed order: knights 0, castling 1, rooks 2, bishops 3, queens
    // 4, pawns 5, other king moves 6. Castling is tested first because its piece is the king,
    // which would otherwise put it at 6.
    const auto rankOfKind = [](Move m) {
        if (moveKind(m) & (KING_CASTLE | QUEEN_CASTLE)) return 1;
        static constexpr int order[6] = {6, 4, 3, 0, 2, 5};  // K Q B N R P
        return order[kindOf(movePiece(m))];
    };
    for (const char* fen : variedPositions) {
        setFen(fen);
        const MoveList list = all();
        for (std::uint32_t i = 1; i < list.count; ++i) {
            const Move a = list.moves[i - 1], b = list.moves[i];
            ASSERT_LE(rankOfKind(a), rankOfKind(b)) << fen << " " << moveText(a) << " " << moveText(b);
            if (rankOfKind(a) != rankOfKind(b) || rankOfKind(a) == 1) continue;
            ASSERT_LE(moveFrom(a), moveFrom(b)) << fen << " " << moveText(a) << " " << moveText(b);
            // For pawns only the origins are compared, since the four promotions on one square
            // share their target and would fail the strict test below.
            if (moveFrom(a) != moveFrom(b) || kindOf(movePiece(a)) == PAWN) continue;
            const bool captureA = isCapture(a), captureB = isCapture(b);
            // False sorts before true, so quiet moves precede captures; the strict comparison of
            // targets also rules out a move listed twice.
            ASSERT_TRUE(captureA < captureB || (captureA == captureB && moveTo(a) < moveTo(b)))
                << fen << " " << moveText(a) << " " << moveText(b);
        }
    }
}

// The capture generator lists exactly the captures and queen promotions of the full one, in
// the same order.
TEST_F(GenerateTest, CapturesAreTheOrderedSubsetOfAllMoves) {
    for (const char* fen : variedPositions) {
        setFen(fen);
        const MoveList list = all();
        MoveList expected;
        for (std::uint32_t i = 0; i < list.count; ++i) {
            const Move m = list.moves[i];
            // Promotion is asked first, so b7a8n is dropped although it captures, while the quiet
            // b7b8q is kept.
            if (isPromotion(m) ? movePromotion(m) == QUEEN : isCapture(m)) expected.add(m);
        }
        const MoveList got = captures();
        EXPECT_EQ(moveTexts(got), moveTexts(expected)) << fen;
        // The texts show only squares and promotion letter, so the values are compared as well,
        // for piece and kind. The double bound keeps the loop inside both lists if their counts
        // differ.
        for (std::uint32_t i = 0; i < got.count && i < expected.count; ++i)
            EXPECT_EQ(got.moves[i], expected.moves[i]) << fen;
    }
}

TEST_F(GenerateTest, GeneratorsChangeNothing) {
    for (const char* fen : variedPositions) {
        setFen(fen);
        // Copies, so that anything a generator alters in pos and does not restore shows up as a
        // difference.
        const Layers layers = pos.board_desc;
        const Mailbox box = pos.mb;
        const std::uint64_t key = pos.hash;
        all();
        captures();
        std::vector<Move> vector;
        generateMoveVector(pos, vector);
        EXPECT_EQ(pos.board_desc, layers);
        EXPECT_EQ(pos.mb, box);
        EXPECT_EQ(pos.hash, key);
    }
}

TEST_F(GenerateTest, MoveVectorMatchesTheListOrRefusesAnIllegalPosition) {
    for (const char* fen : variedPositions) {
        setFen(fen);
        const MoveList list = all();
        // The stale entries show that the vector is replaced, not appended to.
        std::vector<Move> vector = {1, 2, 3};
        ASSERT_TRUE(generateMoveVector(pos, vector)) << fen;
        EXPECT_EQ(vector, std::vector<Move>(list.moves, list.moves + list.count)) << fen;
    }
    const char* const kingCapturable[] = {
        "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1",  // rook
        "4k3/8/8/8/8/8/8/B5K1 w - - 0 1",   // bishop off the king's diagonal
        "4k3/3P4/8/8/8/8/8/6K1 w - - 0 1",  // pawn
        "4k3/8/3N4/8/8/8/8/6K1 w - - 0 1",  // knight
        "8/8/8/8/8/8/3k4/4K3 w - - 0 1",    // king
        "4k3/8/8/8/Q7/8/8/6K1 w - - 0 1",   // queen
        "4k3/8/8/8/8/8/8/4K2q b - - 0 1",   // black queen on the white king
    };
    // The bishop on a1 looks along the diagonal to h8 and misses e8, so its row is the one that
    // must be accepted.
    const bool refused[] = {true, false, true, true, true, true, true};
    for (std::size_t i = 0; i < std::size(kingCapturable); ++i) {
        setFen(kingCapturable[i]);
        std::vector<Move> vector = {1};
        EXPECT_EQ(!generateMoveVector(pos, vector), refused[i]) << kingCapturable[i];
        if (refused[i]) {
            EXPECT_TRUE(vector.empty());
        }
    }
}

// More pieces than any game has, set up straight in the layers: the list keeps to its room.
TEST_F(GenerateTest, CrowdedBoardDoesNotOverflowTheList) {
    // Members lie in the order they are declared, so a write past the end of the list runs into
    // guard.
    struct Guarded {
        MoveList list;
        Move guard[8];
    };
    // A frame of queens round the board's edge with one more inside: each reaches far inwards.
    placePieces(pos, {{WK, "a1"}, {BK, "h8"}, {WQ, "f6"}}, WHITE);
    // Squares 0 and 63 are left out because the kings stand there. The other 26 edge squares and
    // f6 make 27 queens.
    for (Square s = 1; s < 63; ++s)
        if (fileOf(s) == 0 || fileOf(s) == 7 || rankOf(s) == 0 || rankOf(s) == 7) pos.board_desc[WQ] |= squareBit(s);
    // placePieces derived the layers before the edge queens were added, so occupancy, mailbox and
    // key are derived again.
    completeLayers(pos);
    int pseudoLegal = 0;
    for (Bitboard b = pos.board_desc[WQ]; b; b &= b - 1)
        pseudoLegal += popCount(queenAttacks(pos.board_desc, __builtin_ctzll(b)) & ~pos.board_desc[WHITE_OCCUPIED_idx]);
    // Proves that the position really has more moves than the list can hold; otherwise the checks
    // below could pass without reaching the limit.
    ASSERT_GT(pseudoLegal, MAX_MOVES);
    Guarded g{};
    for (Move& m : g.guard) m = 0xABCDEF;
    generateMoves(pos, g.list);
    // The list must be filled to its last place and the moves beyond that dropped.
    EXPECT_EQ(g.list.count, std::uint32_t(MAX_MOVES));
    for (Move m : g.guard) EXPECT_EQ(m, 0xABCDEFu);
    g.list.count = 0;
    generateCaptures(pos, g.list);
    EXPECT_LE(g.list.count, std::uint32_t(MAX_MOVES));
}

// A side without a king, set up straight in the layers, gets no king moves and no castling.
TEST_F(GenerateTest, MissingKingGivesNoKingMoves) {
    // Both castling rights are set and both rooks stand at home, so only the missing king can stop
    // castling.
    placePieces(pos, {{BK, "e8"}, {WR, "h1"}, {WR, "a1"}}, WHITE, W_K_CAS_BIT | W_Q_CAS_BIT);
    const MoveList list = all();
    // A castling move carries the king as its piece, so this check would catch it too.
    for (std::uint32_t i = 0; i < list.count; ++i) EXPECT_EQ(movePiece(list.moves[i]), WR);
    // Each rook has 7 squares up its file and 6 along the rank before it meets the other: 2 * 13 =
    // 26.
    EXPECT_EQ(list.count, 26u);
}

}  // namespace

// The test for a move read from a shared table agrees with the generator on every move of a
// two-ply tree over the varied positions and on every variant of those moves: another square,
// kind, piece or promotion, each accepted exactly when the generator gives it too.
TEST_F(GenerateTest, GeneratedMoveTestAgreesWithTheGenerator) {
    // Compares isGeneratedMove with the generator's list for the current pos; fen only names the
    // root position in messages.
    const auto checkNode = [&](const char* fen) {
        const MoveList list = all();
        EXPECT_FALSE(isGeneratedMove(pos, NO_MOVE)) << fen;
        for (std::uint32_t i = 0; i < list.count; ++i) {
            const Move m = list.moves[i];
            // The order key lies above the move's own bits and must not influence the answer.
            ASSERT_TRUE(isGeneratedMove(pos, withOrderKey(m, 77))) << fen << " " << std::hex << m;
            std::vector<Move> variants;
            // Each loop clears one field and puts in every value it can hold, including codes that
            // no piece or kind uses. The original move turns up among the variants too and must be
            // accepted again.
            for (Square to = 0; to < 64; ++to) variants.push_back((m & ~Move{63 << 6}) | Move(to) << 6);
            for (int piece = 0; piece < 16; ++piece) variants.push_back((m & ~Move{15 << 12}) | Move(piece) << 12);
            for (int kind = 0; kind < 32; ++kind) variants.push_back((m & ~Move{31 << 16}) | Move(kind) << 16);
            for (int promotion = 0; promotion < 8; ++promotion)
                variants.push_back((m & ~Move{7 << 21}) | Move(promotion) << 21);
            for (Move v : variants)
                ASSERT_EQ(isGeneratedMove(pos, v), contains(list, v)) << fen << " " << std::hex << m << " as " << v;
        }
    };
    for (const char* fen : variedPositions) {
        setFen(fen);
        checkNode(fen);
        const MoveList first = all();
        for (std::uint32_t i = 0; i < first.count; ++i) {
            // These moves are not tested for legality first, so the second ply also covers
            // positions in which the king just left in check can be taken.
            makeMove(pos, first.moves[i]);
            checkNode(fen);
            unmakeMove(pos);
        }
    }
}
