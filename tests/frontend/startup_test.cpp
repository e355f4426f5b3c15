#include <gtest/gtest.h>

#include "frontend/session.h"
#include "support/engine_process.h"

namespace {

const std::string NOT_DIRECT =
    "This program is not meant to be run directly. It is a \"chess engine\" without a user interface. "
    "Please run it with an xboard compatible interface (eg. WinBoard or XBoard).";

TEST(Startup, EndOfInputEndsWithStatusZero) {
    int status = -1;
    runEngine("", "", &status);
    EXPECT_EQ(status, 0);
}

TEST(Startup, EveryLineBeforeXboardGetsTheNoticeAndNoneAfter) {
    const EngineRun run = runEngineFull("hello\n\nping 3\nxboard\nhello\n\nping 4\n");
    EXPECT_EQ(run.status, 0);
    expectLines(splitLines(run.out), {NO_CONFIG, NO_BOOK, NOT_DIRECT, NOT_DIRECT, "pong 3", NOT_DIRECT, "", "pong 4"});
}

TEST(Startup, QuitEndsAtOnceWithStatusZero) {
    const EngineRun run = runEngineFull("xboard\nquit\nping 1\n", makeWorkDir(SMALL_HASH));
    EXPECT_EQ(run.status, 0);
    expectLines(splitLines(run.out), {SMALL_HASH_MESSAGE, NO_BOOK, ""});
}

TEST(Startup, ClocksGiveFiveSecondsPerMove) {
    expectLines(session({"getreadings"}), {"White clock: 5", "Black clock: 5"});
}

struct MatchCase {
    const char* name;
    std::vector<std::string> input;
    std::vector<std::string> output;
};

const std::string CORRUPT_CASTLING = "DATA CORRUPTION DETECTED: W_K_CAS_BIT set when there is no rook to castle with.";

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
    {"RatingWithoutIcsIsSilent", {"rating 2100 1900"}, {}},
    {"IcsIsAPrefix",
     {"icsfoo", "rating"},
     {"tellopponent Greetings from Quillmoor 08-16.",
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

INSTANTIATE_TEST_SUITE_P(Loop, CommandMatching, testing::ValuesIn(matchCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
