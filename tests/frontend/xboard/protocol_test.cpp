#include <gtest/gtest.h>

#include <algorithm>

#include "frontend/session.h"
#include "support/engine_process.h"

namespace {

// White's only legal move is a1a2, so the engine answers "go" at once.
const std::string ONE_WHITE_MOVE = "1r5k/8/8/8/8/8/8/K7 w - - 0 1";

bool isMoveOf(const std::string& line, char firstRank, char secondRank) {
    return line.size() >= 9 && line.rfind("move ", 0) == 0 && (line[6] == firstRank || line[6] == secondRank);
}

TEST(Protocol, FeatureLineThenDone) {
    expectLines(session({"protover 2"}), {FEATURE_LINE, "feature done=1"});
}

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
        // the side not to move in check: its king could be taken
        "k7/8/8/8/8/8/8/R3K3 w - - 0 1",
        "4k3/8/8/8/8/8/8/4K2r b - - 0 1",
        "8/8/8/8/8/8/8/Kk6 w - - 0 1",
        "8/8/8/8/8/2k5/3K4/8 b - - 0 1",
    };
    for (const auto& fen : refused) {
        SCOPED_TRACE(fen);
        std::vector<std::string> expected = {"tellusererror Illegal position"};
        expected.insert(expected.end(), INITIAL_BOARD.begin(), INITIAL_BOARD.end());
        expectLines(session({"setboard " + fen, "printboard"}), expected);
    }
}

TEST(Protocol, SetboardTakesTheSideToMoveInCheckAndPlaysIt) {
    expectLines(session({"setboard 4k3/8/8/8/8/8/8/4K2r w - - 0 1", "st 1", "go"}),
                {"static eval: *", "(search time bonus near book, *", "Time allocated: *", "*", "move *"});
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
    expectLines(session({"time abc", "otim -100", "getreadings"}), {"White clock: -1", "Black clock: 0"});
    // "new" leaves the colour of the last game: after playing white the engine's time goes to White.
    expectLines(session({"setboard " + ONE_WHITE_MOVE, "go", "new", "time 6000", "otim 3000", "getreadings"}),
                {"static eval: *", "move a1a2", "White clock: 60", "Black clock: *"});
}

// Readings that arrive before the colours are known are the engine's own ("time") and its
// opponent's ("otim"), whichever colour the engine then takes.
TEST(Protocol, TimeAndOtimBeforeTheFirstMoveOfAGameLandOnTheClocksOfTheColoursTaken) {
    const struct {
        const char* name;
        std::vector<std::string> input;
        bool engineWhite;
    } cases[] = {
        {"engine takes white with go",
         {"new", "level 40 5 0", "setboard " + ONE_WHITE_MOVE, "time 1000", "otim 30000", "go", "force"}, true},
        {"engine takes black with the opponent's move",
         {"new", "level 40 5 0", "time 1000", "otim 30000", "usermove e2e4", "force"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> input = c.input;
        input.push_back("getreadings");
        const auto out = session(input);
        ASSERT_GE(out.size(), 2u);
        ASSERT_TRUE(lineMatches("White clock: *", out[out.size() - 2]) && lineMatches("Black clock: *", out.back()));
        const double white = std::stod(out[out.size() - 2].substr(13)), black = std::stod(out.back().substr(13));
        // the engine's 10 seconds less what its move took; the opponent's 300 less the moment
        // its clock ran before "force"
        const double own = c.engineWhite ? white : black, opponent = c.engineWhite ? black : white;
        EXPECT_GT(own, 8.0);
        EXPECT_LE(own, 10.0);
        EXPECT_GT(opponent, 299.0);
        EXPECT_LE(opponent, 300.0);
    }
}

TEST(Protocol, AfterGoTheEnginePlaysTheSideToMoveAndTimeSetsItsClock) {
    expectLines(session({"setboard " + ONE_WHITE_MOVE, "go", "time 6000", "otim 3000", "getreadings"}),
                {"static eval: *", "move a1a2", "White clock: 60", "Black clock: *"});
}

TEST(Protocol, LevelIsReappliedByNewGame) {
    expectLines(session({"level 40 2:30 0", "st 7", "new", "getreadings"}), {"White clock: 150", "Black clock: 150"});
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
    EXPECT_TRUE(isMoveOf(lines.back(), '1', '2')) << lines.back();
    EXPECT_EQ(finishEngine(engine), 0);
}

TEST(Protocol, MoveForTheEnginesOwnColourIsNotInTurn) {
    EngineProcess engine = startReadyEngine();
    sendLines(engine, {"new", "st 1", "usermove e2e4"});
    readUntilMatch(engine, "move *");
    // Taking back the engine's reply leaves the engine's colour to move.
    sendLines(engine, {"undo", "usermove e7e5", "printboard"});
    const auto lines = readUntilMatch(engine, "[/current board]");
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Error (not in turn): usermove e7e5");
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

// The refusal is for an "undo" of the game just ended; once a move of the new game is made, an
// "undo" takes that move back.
TEST(Protocol, UndoAfterAMoveOfTheNextGameIsNotIgnored) {
    const auto out = session({"st 1", "setboard " + ONE_WHITE_MOVE, "go", "new", "force", "usermove d2d4",
                              "usermove d7d5", "usermove c2c4", "usermove e7e6", "undo", "usermove g8f6", "printboard"});
    EXPECT_EQ(std::find(out.begin(), out.end(), "undo ignored"), out.end());
    EXPECT_EQ(std::find(out.begin(), out.end(), "Illegal move: g8f6"), out.end());
    EXPECT_NE(std::find(out.begin(), out.end(), "rnbqkb.r"), out.end());   // the knight left g8
}

TEST(Protocol, RemoveIgnoresThePendingUndoRefusal) {
    expectLines(session({"setboard " + ONE_WHITE_MOVE, "go", "new", "remove", "printbb 0", "undo"}),
                {"static eval: *", "move a1a2",
                 // "remove" takes back the engine's move at once: the king is on a1 again
                 "0 0 0 0 0 0 0 0 ", "0 0 0 0 0 0 0 0 ", "0 0 0 0 0 0 0 0 ", "0 0 0 0 0 0 0 0 ", "0 0 0 0 0 0 0 0 ",
                 "0 0 0 0 0 0 0 0 ", "0 0 0 0 0 0 0 0 ", "1 0 0 0 0 0 0 0 ",
                 // and leaves the refusal for the next "undo"
                 "undo ignored"});
}

// A move taken back across a set-up gets the move number of the game it belongs to.
TEST(Protocol, MoveTakenBackAcrossASetUpKeepsItsGamesMoveNumber) {
    const std::vector<std::string> e4e5 = {"force", "usermove e2e4", "usermove e7e5"};
    const auto with = [&e4e5](std::vector<std::string> more) {
        more.insert(more.begin(), e4e5.begin(), e4e5.end());
        return more;
    };
    const struct {
        const char* name;
        std::vector<std::string> input;
        std::string side, fullmoves;
    } cases[] = {
        {"undo after a set-up", with({"setboard 8/8/8/8/8/8/8/K6k b - - 0 1", "undo"}), "B", "1"},
        {"undo after new", with({"usermove g1f3", "new", "undo"}), "W", "2"},
        {"remove after new", with({"usermove g1f3", "new", "remove"}), "B", "1"},
        {"back to a set-up's own number",
         {"setboard 4k3/8/8/8/8/8/8/4K3 b - - 0 30", "force", "usermove e8d8", "usermove e1d1", "usermove d8c8", "new",
          "undo", "undo", "undo"},
         "B", "30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> input = c.input;
        input.push_back("printboard");
        const auto out = session(input);
        EXPECT_NE(std::find(out.begin(), out.end(), "moving side: " + c.side), out.end());
        EXPECT_NE(std::find(out.begin(), out.end(), "num_fullmoves: " + c.fullmoves), out.end());
    }
}

TEST(Protocol, TakingBackAMoveFromBeforeASetUpRestoresThatWholePosition) {
    // White's g1f3 is taken back after "new": the start position with White to move again.
    expectLines(session({"force", "usermove g1f3", "new", "undo", "printboard"}), INITIAL_BOARD);
    // The engine's a1a2 is taken back in analysis after a set-up with White to move.
    expectLines(session({"setboard " + ONE_WHITE_MOVE, "go", "setboard 7k/8/8/8/8/8/8/K7 w - - 0 1", "analyze",
                         "undo", "exit", "remove", "check", "printboard"}),
                {"static eval: *", "move a1a2", "static eval: *", "[current board]", ".r.....k", "........",
                 "........", "........", "........", "........", "........", "K.......", "flags set:",
                 "en passant square: -", "hash: *", "moving side: W", "num_halfmoves: 0", "num_fullmoves: *",
                 "[/current board]"});
}

TEST(Protocol, TakingBackReachesOnlyIntoTheGameJustEnded) {
    // After two set-ups the first game's 1.e4 is out of reach: every "undo" past the second
    // game's d2d4 finds nothing to take back, so the board stays at the start position.
    expectLines(session({"force", "usermove e2e4", "usermove e7e5", "new", "force", "usermove d2d4", "new", "undo",
                         "undo", "undo", "printboard"}),
                INITIAL_BOARD);
    // The game just ended stays whole: after "new", "remove" takes back its last two moves and
    // leaves White's pawn on d4.
    expectLines(session({"force", "usermove e2e4", "new", "force", "usermove d2d4", "usermove d7d5",
                         "usermove c2c4", "new", "remove", "printbb 5"}),
                {"0 0 0 0 0 0 0 0 ", "0 0 0 0 0 0 0 0 ", "0 0 0 0 0 0 0 0 ", "0 0 0 0 0 0 0 0 ", "0 0 0 1 0 0 0 0 ",
                 "0 0 0 0 0 0 0 0 ", "1 1 1 0 1 1 1 1 ", "0 0 0 0 0 0 0 0 "});
}

TEST(Protocol, UndoAndRemoveTakeBackMovesAndStopAtTheStart) {
    expectLines(session({"force", "usermove e2e4", "usermove e7e5", "usermove g1f3", "remove", "undo", "undo", "undo",
                         "remove", "perft 1"}),
                {"20 time: *"});
}

TEST(Protocol, GoWithoutALegalMovePrintsNoMove) {
    expectLines(session({"setboard k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", "go", "setboard 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
                         "go"}),
                {"static eval: *", "static eval: *"});
}

// Commands an xboard interface may send that the engine does not implement, and lines it sends
// in reply to the feature line: none of them may answer, move or change the game.
const std::vector<std::string> UNIMPLEMENTED = {
    "accepted ping", "rejected playother", "computer", "random", "result 1-0 {White mates}", "?", ".", "hint", "bk",
    "name Opponent", "sd 5", "nps 1000", "draw", "offer draw", "white", "black", "playother", "edit", "pause",
    "resume", "memory 64", "cores 2", "egtpath syzygy /tmp", "option Hash=1", "exclude all", "include all",
    "setscore 10 2", "lift e2", "put e4", "hover e4"};

TEST(Protocol, CommandsTheEngineDoesNotImplementChangeNothing) {
    std::vector<std::string> waiting = {"new"};
    waiting.insert(waiting.end(), UNIMPLEMENTED.begin(), UNIMPLEMENTED.end());
    waiting.push_back("printboard");
    expectLines(session(waiting), INITIAL_BOARD);

    std::vector<std::string> analysing = {"analyze"};
    analysing.insert(analysing.end(), UNIMPLEMENTED.begin(), UNIMPLEMENTED.end());
    analysing.insert(analysing.end(), {"exit", "printboard"});
    expectLines(session(analysing), INITIAL_BOARD);
}

TEST(Protocol, CommandsTheEngineDoesNotImplementEndPonderingAndTheGameGoesOn) {
    EngineProcess engine = startReadyEngine();
    sendLines(engine, {"new", "st 1", "usermove e2e4"});
    ASSERT_TRUE(lineMatches("move *", readUntilMatch(engine, "move *").back()));
    sendLines(engine, UNIMPLEMENTED);
    EXPECT_EQ(collectUntilPong(engine), std::vector<std::string>{});
    // d2d4 is legal whatever Black answered; the engine is still Black and replies.
    sendLine(engine, "usermove d2d4");
    const auto lines = readUntilMatch(engine, "move *");
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lineMatches("move *", lines.back())) << joinLines(lines);
    EXPECT_EQ(finishEngine(engine), 0);
}

// The lines xboard 4.9 sends in a match, in its order: the handshake with a reply to every
// feature, two game set-ups, the clocks before each move, and the end of the game.
TEST(Protocol, AMatchAsXboardDrivesIt) {
    EngineProcess engine = startEngine(makeWorkDir(SMALL_HASH));
    sendLines(engine, {"xboard", "protover 2"});
    expectLines(readUntil(engine, "feature done=1"), {SMALL_HASH_MESSAGE, NO_BOOK, "", FEATURE_LINE, "feature done=1"});
    for (const char* feature : {"myname", "ping", "setboard", "playother", "san", "usermove", "draw", "sigint",
                                "sigterm", "reuse", "variants", "colors", "ics", "name", "time", "analyze", "done"})
        sendLine(engine, std::string("accepted ") + feature);
    sendLines(engine, {"accepted done", "new", "ics -", "level 0 0:20 0.2", "post", "hard", "ping 1", "force",
                       "ping 2", "new", "ics -", "level 0 0:20 0.2", "post", "hard", "ping 3", "force"});
    expectLines(readUntil(engine, "pong 3"), {"pong 1", "pong 2", "pong 3"});
    sendLines(engine, {"computer", "time 2000", "otim 2000", "go"});
    auto lines = readUntilMatch(engine, "move *");
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(isMoveOf(lines.back(), '1', '2')) << joinLines(lines);
    // g8f6 is legal whatever White played; pondering ends with the first clock line.
    sendLines(engine, {"time 1990", "otim 1985", "usermove g8f6"});
    lines = readUntilMatch(engine, "move *");
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lineMatches("move *", lines.back())) << joinLines(lines);
    sendLines(engine, {"result 1-0 {Xboard adjudication}", "force", "ping 4"});
    lines = readUntil(engine, "pong 4");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "pong 4");
    for (const auto& line : lines) EXPECT_FALSE(lineMatches("move *", line)) << line;
    sendLine(engine, "quit");
    EXPECT_EQ(finishEngine(engine), 0);
    EXPECT_EQ(engine.errPending, "");
}

TEST(Protocol, ABookCreatedByCreatebookIsPlayedFromInTheNextRun) {
    const std::string dir = makeWorkDir(SMALL_HASH);
    writeFile(dir + "/book.txt", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\nd2d4{10}\n#END#\n");
    const EngineRun create = runEngineFull("xboard\ncreatebook book.txt\ncreatebook missing.txt\n", dir);
    EXPECT_EQ(create.status, 0);
    expectLines(splitLines(create.out), {SMALL_HASH_MESSAGE, NO_BOOK, "", "done", "failed to open beowolf book"});
    const EngineRun play = runEngineFull("xboard\nnew\ngo\n", dir);
    expectLines(splitLines(play.out), {SMALL_HASH_MESSAGE, "", "(book move)", "move d2d4"});
}

}  // namespace
