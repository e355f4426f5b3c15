/*
 * Drives the real engine through its text protocol and compares what it prints with what each
 * command should answer. Fixed scripts go through session(), which sends all the lines at once and
 * drops the start-up output. Tests that need a reply before their next command hold an
 * EngineProcess open, read up to the awaited line and check the exit status. expectLines() also
 * compares the number of lines, so a missing or additional answer fails a test. Every run starts a
 * new engine, and only the book test carries something over, through a shared work directory.
 */
#include <gtest/gtest.h>

#include "frontend/session.h"
#include "support/engine_process.h"

namespace {

// White's only legal move is a1a2, so the engine answers "go" at once.
const std::string ONE_WHITE_MOVE = "1r5k/8/8/8/8/8/8/K7 w - - 0 1";

// Judges the square a move starts from: in "move e7e5" index 6 holds the 7. The size check comes
// first so that a shorter line is never indexed.
bool isMoveOf(const std::string& line, char firstRank, char secondRank) {
    return line.size() >= 9 && line.rfind("move ", 0) == 0 && (line[6] == firstRank || line[6] == secondRank);
}

// The text is spelled out here instead of using FEATURE_LINE, so a new engine version has to be
// entered here as well.
TEST(Protocol, FeatureLineThenDone) {
    expectLines(session({"protover 2"}),
                {"feature myname=\"Quillmoor 08-16 64-bit\" ping=1 setboard=1 playother=0 san=0 usermove=1 draw=0 "
                 "sigint=0 sigterm=0 reuse=1 variants=\"normal\" colors=0 ics=1 name=0 time=1 analyze=1 done=0",
                 "feature done=1"});
}

// The cases are, in order: too few ranks, nine pieces on a rank, an unknown side to move, missing
// counters, an impossible en passant square, the board alone, no black king, two black kings, and
// no text.
TEST(Protocol, RefusedSetboardAnswersOnceAndKeepsThePosition) {
    const std::vector<std::string> refused = {
        "8/8/8 w - - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq z9 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
        "8/8/8/8/8/8/8/K7 w - - 0 1",
        "kk6/8/8/8/8/8/8/K7 w - - 0 1",
        "",
    };
    for (const auto& fen : refused) {
        SCOPED_TRACE(fen);
        std::vector<std::string> expected = {"tellusererror Illegal position"};
        // The whole printout is compared, with flags, hash and counters, so a position that was
        // only partly taken over shows up too.
        expected.insert(expected.end(), INITIAL_BOARD.begin(), INITIAL_BOARD.end());
        expectLines(session({"setboard " + fen, "printboard"}), expected);
    }
}

TEST(Protocol, SetboardPrintsTheStaticEvalThatEvalRepeats) {
    const auto out = session({"setboard r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", "eval"});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(lineMatches("static eval: *", out[0]));
    EXPECT_EQ(out[0], out[1]);
}

TEST(Protocol, StCutsTheFraction) {
    expectLines(session({"st 0.5", "getreadings"}), {"White clock: 0", "Black clock: 0"});
}

TEST(Protocol, TimeAndOtimFollowTheStoredEngineColour) {
    // Before any game the engine's colour is black, so "time" sets the black clock.
    expectLines(session({"time 6000", "otim 4550", "getreadings"}), {"White clock: 45.5", "Black clock: 60"});
    // Text that is not a number counts as 0, while a negative time is kept: -100 hundredths become
    // -1 second.
    expectLines(session({"time abc", "otim -100", "getreadings"}), {"White clock: -1", "Black clock: 0"});
}

TEST(Protocol, AfterGoTheEnginePlaysTheSideToMoveAndTimeSetsItsClock) {
    expectLines(session({"setboard " + ONE_WHITE_MOVE, "go", "time 6000", "otim 3000", "getreadings"}),
                {"static eval: *", "move a1a2", "White clock: 60", "Black clock: *"});
}

TEST(Protocol, LevelIsReappliedByNewGame) {
    // "new" brings back the 2 * 60 + 30 = 150 seconds of "level" although "st" came later.
    expectLines(session({"level 40 2:30 0", "st 7", "new", "getreadings"}), {"White clock: 150", "Black clock: 150"});
    // With no "level" given, the "st" value outlasts "new".
    expectLines(session({"st 7", "new", "getreadings"}), {"White clock: 7", "Black clock: 7"});
}

TEST(Protocol, FirstMoveAfterNewMakesTheEngineTakeTheOtherColour) {
    EngineProcess engine = startReadyEngine();
    sendLines(engine, {"new", "st 1", "usermove e2e4"});
    const auto lines = readUntilMatch(engine, "move *");
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(isMoveOf(lines.back(), '7', '8')) << lines.back();
    EXPECT_EQ(finishEngine(engine), 0);
}

TEST(Protocol, ForceAcceptsBothSidesUntilGoPlaysTheSideToMove) {
    EngineProcess engine = startReadyEngine();
    sendLines(engine, {"new", "force", "usermove e2e4", "usermove e7e5", "st 1"});
    EXPECT_TRUE(collectUntilPong(engine).empty());
    sendLine(engine, "go");
    const auto lines = readUntilMatch(engine, "move *");
    ASSERT_FALSE(lines.empty());
    // After e2e4 e7e5 the pawn on e4 is blocked and has nothing to capture, so every white move
    // starts on rank 1 or 2.
    EXPECT_TRUE(isMoveOf(lines.back(), '1', '2')) << lines.back();
    EXPECT_EQ(finishEngine(engine), 0);
}

TEST(Protocol, MoveForTheEnginesOwnColourIsNotInTurn) {
    EngineProcess engine = startReadyEngine();
    sendLines(engine, {"new", "st 1", "usermove e2e4"});
    // The reply has to arrive first, since "undo" during the search would end it without a move.
    readUntilMatch(engine, "move *");
    // Taking back the engine's reply leaves the engine's colour to move.
    sendLines(engine, {"undo", "usermove e7e5", "printboard"});
    const auto lines = readUntilMatch(engine, "[/current board]");
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Error (not in turn): usermove e7e5");
    // Index 0 is the error and 1 the board's heading, so rank 8 is at 2, rank 7 at 3 and rank 4 at
    // 6. Black's pawns are all at home: neither the reply nor the refused move is on the board.
    EXPECT_EQ(lines[3], "pppppppp");
    EXPECT_EQ(lines[6], "....P...");
    EXPECT_EQ(lines[lines.size() - 4], "moving side: B");
    EXPECT_EQ(finishEngine(engine), 0);
}

TEST(Protocol, IllegalMovesAreAnsweredWithTheMoveText) {
    expectLines(session({"force", "usermove e2e5", "usermove e2", "usermove ", "usermove z9z9", "usermove e7e5",
                         "usermove e2e4x", "printbb 5"}),
                {"Illegal move: e2e5", "Illegal move: e2", "Illegal move: ", "Illegal move: z9z9",
                 // in force mode each move is taken for the side to move
                 "Illegal move: e7e5",
                 // characters after a non-promotion move are ignored: e2e4 was played
                 "0 0 0 0 0 0 0 0 ", "0 0 0 0 0 0 0 0 ", "0 0 0 0 0 0 0 0 ", "0 0 0 0 0 0 0 0 ", "0 0 0 0 1 0 0 0 ",
                 "0 0 0 0 0 0 0 0 ", "1 1 1 1 0 1 1 1 ", "0 0 0 0 0 0 0 0 "});
}

TEST(Protocol, UndoRightAfterANewThatFollowedTheEnginesMoveIsIgnoredOnce) {
    expectLines(session({"setboard " + ONE_WHITE_MOVE, "go", "new", "undo", "printbb 0", "undo", "printbb 0"}),
                {"static eval: *", "move a1a2",
                 // the first "undo" is refused: the new game's king stays on e1
                 "undo ignored", "0 0 0 0 0 0 0 0 ", "0 0 0 0 0 0 0 0 ", "0 0 0 0 0 0 0 0 ", "0 0 0 0 0 0 0 0 ",
                 "0 0 0 0 0 0 0 0 ", "0 0 0 0 0 0 0 0 ", "0 0 0 0 0 0 0 0 ", "0 0 0 0 1 0 0 0 ",
                 // the second takes back the engine's move: the king is on a1 again
                 "0 0 0 0 0 0 0 0 ", "0 0 0 0 0 0 0 0 ", "0 0 0 0 0 0 0 0 ", "0 0 0 0 0 0 0 0 ", "0 0 0 0 0 0 0 0 ",
                 "0 0 0 0 0 0 0 0 ", "0 0 0 0 0 0 0 0 ", "1 0 0 0 0 0 0 0 "});
}

// Three moves are played. "remove" takes back two and the first "undo" the last one; the rest find
// nothing to take back and print nothing. The 20 moves perft counts are those of the initial
// position.
TEST(Protocol, UndoAndRemoveTakeBackMovesAndStopAtTheStart) {
    expectLines(session({"force", "usermove e2e4", "usermove e7e5", "usermove g1f3", "remove", "undo", "undo", "undo",
                         "remove", "perft 1"}),
                {"20 time: *"});
}

// The first position is checkmate, the second stalemate; in both, "go" adds no line after the
// evaluation.
TEST(Protocol, GoWithoutALegalMovePrintsNoMove) {
    expectLines(session({"setboard k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", "go", "setboard 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
                         "go"}),
                {"static eval: *", "static eval: *"});
}

TEST(Protocol, ABookCreatedByCreatebookIsPlayedFromInTheNextRun) {
    // Both runs use this directory, which is how the second finds the book made by the first.
    const std::string dir = makeWorkDir(SMALL_HASH);
    writeFile(dir + "/book.txt", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\nd2d4{10}\n#END#\n");
    const EngineRun create = runEngineFull("xboard\ncreatebook book.txt\ncreatebook missing.txt\n", dir);
    EXPECT_EQ(create.status, 0);
    expectLines(splitLines(create.out), {SMALL_HASH_MESSAGE, NO_BOOK, "", "done", "failed to open beowolf book"});
    const EngineRun play = runEngineFull("xboard\nnew\ngo\n", dir);
    // The missing NO_BOOK warning shows that the book was opened. It holds a single move for this
    // position, so the answer is certain.
    expectLines(splitLines(play.out), {SMALL_HASH_MESSAGE, "", "(book move)", "move d2d4"});
}

}  // namespace
