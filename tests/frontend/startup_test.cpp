/*
 * Feeds whole scripts of input lines to the engine and compares what comes back, line by line and
 * in order, along with the exit status. The first tests go through runEngine or runEngineFull,
 * since they need the status, a memory limit or the output exactly as printed from the start. The
 * later ones hand a list of commands to session and look only at the answers. Expected lines may
 * be patterns, with "*" for text that varies, such as a time or a chosen move.
 */
#include <gtest/gtest.h>

#include "frontend/session.h"
#include "support/engine_process.h"

namespace {

const std::string NOT_DIRECT =
    "This program is not meant to be run directly. It is a \"chess engine\" without a user interface. "
    "Please run it with an xboard compatible interface (eg. WinBoard or XBoard).";

// Status starts at -1, so a run that never stores a status fails too.
TEST(Startup, EndOfInputEndsWithStatusZero) {
    int status = -1;
    runEngine("", "", &status);
    EXPECT_EQ(status, 0);
}

// The notice follows the line's own answer: "ping 3" gives "pong 3" and then the third notice. An
// empty line counts as a line, and "xboard" itself answers with the empty line.
TEST(Startup, EveryLineBeforeXboardGetsTheNoticeAndNoneAfter) {
    const EngineRun run = runEngineFull("hello\n\nping 3\nxboard\nhello\n\nping 4\n");
    EXPECT_EQ(run.status, 0);
    expectLines(splitLines(run.out), {NO_CONFIG, NO_BOOK, NOT_DIRECT, NOT_DIRECT, "pong 3", NOT_DIRECT, "", "pong 4"});
}

// "st 1" gets the first notice, "usermove e2e4" only its move, and "ping 1" its pong and then the
// second notice. Other output is filtered out before the comparison.
TEST(Startup, TheLineThatEndsPonderingGetsTheNoticeButTheMoveBeforeItDoesNot) {
    const EngineRun run = runEngineFull("st 1\nusermove e2e4\nping 1\n", makeWorkDir(SMALL_HASH));
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> judged;
    for (const auto& line : splitLines(run.out))
        if (line == NOT_DIRECT || lineMatches("move *", line) || lineMatches("pong *", line)) judged.push_back(line);
    expectLines(judged, {NOT_DIRECT, "move *", "pong 1", NOT_DIRECT});
}

// The empty line answers "xboard"; no "pong 1" may follow, though that line is already waiting in
// the input.
TEST(Startup, QuitEndsAtOnceWithStatusZero) {
    const EngineRun run = runEngineFull("xboard\nquit\nping 1\n", makeWorkDir(SMALL_HASH));
    EXPECT_EQ(run.status, 0);
    expectLines(splitLines(run.out), {SMALL_HASH_MESSAGE, NO_BOOK, ""});
}

// A line beyond 1 MB is refused on one line and dropped as it is read, never held whole: the
// engine goes on, also when the line is larger than all the memory it may use.
TEST(Startup, OverlongLineIsRefusedAndTheEngineGoesOn) {
    const std::string refusal = "Error (line too long): ignored a line of more than 1048576 characters";
    const struct {
        const char* name;
        std::size_t length;
        std::size_t memoryLimit;
    } cases[] = {
        {"just over the limit", (std::size_t{1} << 20) + 1, 0},
        {"larger than the memory", std::size_t{160} << 20, SANITIZED_ENGINE ? 0 : std::size_t{120} << 20},
    };
    // "pong 2" right after a single refusal shows that no remainder of the long line was taken for
    // another command.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = "xboard\nping " + std::string(c.length, '1') + "\nping 2\n";
        const EngineRun run = runEngineFull(input, makeWorkDir("hash_size = 1\n"), c.memoryLimit);
        EXPECT_EQ(run.status, 0) << run.err;
        expectLines(splitLines(run.out), {"transposition table size set to 1MB.", NO_BOOK, "", refusal, "pong 2"});
    }
    // a line of exactly 1 MB is still a line
    const EngineRun run = runEngineFull("xboard\nping " + std::string((std::size_t{1} << 20) - 5, '1') + "\n",
                                        makeWorkDir("hash_size = 1\n"));
    // "ping " is 5 characters, so 1048571 digits make exactly 1048576. "pong " is as long, so the
    // answer has the same size; a refusal in its place would be far shorter.
    const auto lines = splitLines(run.out);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3].size(), (std::size_t{1} << 20));
}

// No "st" comes first, so these are the starting values.
TEST(Startup, ClocksGiveFiveSecondsPerMove) {
    expectLines(session({"getreadings"}), {"White clock: 5", "Black clock: 5"});
}

struct MatchCase {
    const char* name;
    std::vector<std::string> input;
    std::vector<std::string> output;
};

// Provoked by a FEN that grants White the K right with only a king on e1.
const std::string CORRUPT_CASTLING = "DATA CORRUPTION DETECTED: W_K_CAS_BIT set when there is no rook to castle with.";

// An empty output list means the input must print nothing. In LongerWordStillMatches the 20 proves
// that "newgame" reset the board: the lone king on a1 would have only 3 moves.
const MatchCase matchCases[] = {
    {"CaseSensitive", {"New", "Go", "EXIT", "Ping 1", "PING 1"}, {}},
    {"BlankRequired", {"st", "variant", "ping", "perft", "see", "st30", "getreadings "}, {}},
    {"PrefixWithArgument", {"st 30", "getreadings"}, {"White clock: 30", "Black clock: 30"}},
    {"LongerWordStillMatches",
     {"setboard 8/8/8/8/8/8/8/K6k w - - 0 1", "newgame", "perft 1"},
     {"static eval: *", "20 time: *"}},
    {"ExactOnlyForCheck",
     {"setboard r3k3/8/8/8/8/8/8/4K3 w K - 0 1", "check", "check ", "checkx", "check\r"},
     {CORRUPT_CASTLING, "r3k3/8/8/8/8/8/8/4K3 w K - 0 1", "static eval: *", CORRUPT_CASTLING, CORRUPT_CASTLING}},
    {"CarriageReturnRemoved", {"ping 5\r", "getreadings\r"}, {"pong 5", "White clock: 5", "Black clock: 5"}},
    {"PingEchoesTheRest", {"ping  a b ", "ping "}, {"pong  a b ", "pong "}},
    {"EvalPrefix", {"evaluate"}, {"static eval: *"}},
    {"Variant", {"variant normal", "variant suicide", "variant normalx"},
     {"Error (variant not supported): variant suicide", "Error (variant not supported): variant normalx"}},
    {"ProtoverOneIsSilent", {"protover 1", "protover 0", "protover "}, {}},
    // only the first character of the version is compared with the digit 1
    {"ProtoverComparesItsFirstCharacter", {"protover 10", "protover  2", "protover 9"},
     {FEATURE_LINE, "feature done=1"}},
    {"RatingWithoutIcsIsSilent", {"rating 2100 1900"}, {}},
    {"IcsIsAPrefix",
     {"icsfoo", "rating"},
     {"tellopponent Greetings from Quillmoor " QUILLMOOR_ENGINE_VERSION ".",
      "tellopponent This account is a computer account (you will be playing against a computer).",
      "tellopponent If you don't want that, abort the game by typing \"abort\" BEFORE making any moves.",
      "tellopponent Games aborted on Move 1 will not affect ratings. Quillmoor won't accept abort requests "
      "beyond Move 1.",
      "tellopponent Have fun!"}},
    {"UnknownLinesAreIgnored", {"", "hello", "xboard", "usermovee2e4", "printbb"}, {""}},
};

class CommandMatching : public testing::TestWithParam<MatchCase> {};

TEST_P(CommandMatching, RunsExactlyTheEntriesThatMatch) {
    expectLines(session(GetParam().input), GetParam().output);
}

// The name becomes part of the test's name, so googletest needs it unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Loop, CommandMatching, testing::ValuesIn(matchCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
