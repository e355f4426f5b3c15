/*
 * Runs the engine on small Quillmoor.cfg texts and compares its exit status, standard output and
 * standard error with exact expectations. The Config tests cover accepted, skipped and over-long
 * lines, the FatalConfig table covers settings that stop the engine with status 1, and the
 * DelayInit tests fix when initialisation happens among the protocol replies. Messages are
 * expected in the order of the config lines, so where NO_BOOK stands in the output shows when
 * start-up reached the book.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "frontend/session.h"
#include "support/engine_process.h"

namespace {

// The default input is a single "xboard", whose reply is an empty line. That is why expected
// outputs here end in "" after NO_BOOK, and why a fatal config, which stops earlier, has no such
// line.
EngineRun runWithConfig(const std::string& config, const std::string& input = "xboard\n") {
    return runEngineFull(input, makeWorkDir(config));
}

TEST(Config, MissingFileWarnsAndKeepsDefaults) {
    const EngineRun run = runEngineFull("xboard\n");
    EXPECT_EQ(run.status, 0);
    expectLines(splitLines(run.out), {NO_CONFIG, NO_BOOK, ""});
    EXPECT_EQ(run.err, "");
}

// A Quillmoor.cfg that is no regular file is a file that cannot be read: the defaults, with
// the missing-file warning.
TEST(Config, FileThatIsNoRegularFileWarnsAndKeepsDefaults) {
    // Reading these blindly would hang the engine: /dev/zero has no end, and opening a pipe for
    // reading normally waits for a writer. The "pong 1" expected below proves that it got past the
    // file and still answers commands.
    const struct {
        const char* name;
        void (*make)(const std::string& path);
    } cases[] = {
        {"link to /dev/zero", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
        {"directory", [](const std::string& path) { std::filesystem::create_directory(path); }},
        {"named pipe", [](const std::string& path) { mkfifo(path.c_str(), 0600); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The three cases create an entry of the same name, so each needs a fresh directory.
        const std::string dir = makeTempDir();
        c.make(dir + "/Quillmoor.cfg");
        const EngineRun run = runEngineFull("xboard\nping 1\n", dir);
        EXPECT_EQ(run.status, 0);
        expectLines(splitLines(run.out), {NO_CONFIG, NO_BOOK, "", "pong 1"});
        EXPECT_EQ(run.err, "");
        std::filesystem::remove_all(dir);
    }
}

// Skipped here are a comment, an empty line, lines that start with a blank, a tab or a digit, and
// keys that start with a, z, A or Z. So "abc = 1" is silent, while "foo = 1" is a fatal unknown
// key further down. NO_CONFIG is absent because the file itself was read.
TEST(Config, CommentsAndUnconsideredLinesPrintNothing) {
    const EngineRun run = runWithConfig(
        "# hash_size = 1\n\n  hash_size = 1\n1 = 2\nabc = 1\nzed = 4\nAa = 1\nZz = 1\n\thash_size = x\n");
    EXPECT_EQ(run.status, 0);
    expectLines(splitLines(run.out), {NO_BOOK, ""});
}

TEST(Config, EveryKeyPrintsItsMessage) {
    // Values are read as a leading number: "12 megabytes" gives 12 and text without a number gives
    // 0. The resign threshold ends up negative whichever sign is written, so 500 and -500 both
    // give -500.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"hash_size = 16", "transposition table size set to 16MB."},
        {"hash_size =8", "transposition table size set to 8MB."},
        {"hash_size = 12 megabytes", "transposition table size set to 12MB."},
        {"pawn_hash_size = 2", "pawn hash table size set to 2MB."},
        {"ponder = 0", "pondering disabled."},
        {"ponder = 7", "pondering enabled."},
        {"resign = 500", "resign threshold set to: -500."},
        {"resign = -500", "resign threshold set to: -500."},
        {"resign = x", "resign threshold set to: 0."},
        {"ignore_unknown_options = 0", "ignore unknown options set to 0"},
        {"use_tabs_in_post = 1", "tabs in thinking output enabled."},
        {"use_tabs_in_post = 0", "tabs in thinking output disabled."},
        {"resign_depth = 4", "resign depth set to 4."},
        {"resign_count = 2", "resign count set to 2."},
        {"resign_count = abc", "resign count set to 0."},
        {"R_null_move = 2", "R (null move reduction) set to 2."},
        {"delay_init = 0", "delay initialization set to 0."},
        {"out_of_book_moves = 3", "out of book moves that get extra time set to 3."},
        {"fail_low_threshold = 40", "fail_low_threshold set to 40."},
        {"easy_move_delta = 150", "easy_move_delta set to 150."},
        {"easy_move_delta = -7", "easy_move_delta set to -7."},
    };
    // The cases share one config and one engine run, so a repeated key must print its message
    // again and the order of the messages is checked too. An entry that stopped the engine would
    // fail the whole test.
    std::string config;
    std::vector<std::string> expected;
    for (const auto& [line, message] : cases) {
        config += line + "\n";
        expected.push_back(message);
    }
    expected.push_back(NO_BOOK);
    expected.push_back("");
    const EngineRun run = runWithConfig(config);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    expectLines(splitLines(run.out), expected);
}

// The order of the lines matters: the option works only on keys after it. With foo first, as in
// the case UnknownKeyBeforeIgnore, the engine stops with status 1.
TEST(Config, UnknownKeyIsOnlyAWarningAfterIgnoreUnknownOptions) {
    const EngineRun run = runWithConfig("hash_size = 16\nignore_unknown_options = 1\nfoo = 1\n");
    EXPECT_EQ(run.status, 0);
    expectLines(splitLines(run.out), {"transposition table size set to 16MB.", "ignore unknown options set to 1",
                                      "Warning: config option foo not recognized.", NO_BOOK, ""});
}

// A line is one line whatever its length: nothing after its 255th character is read as a line
// of its own.
TEST(Config, LongLineIsOneLine) {
    // The 300 blanks push what follows beyond the 255th character. In the first case "hash_size =
    // 16" takes 14 characters, so "ponder = 0" starts at the 315th and must have no effect; in the
    // last, the value 8 is the 312th character and must still be read.
    const std::string pad(300, ' ');
    const struct {
        const char* name;
        std::string config;
        std::vector<std::string> out;
    } cases[] = {
        {"setting followed by a long rest", "hash_size = 16" + pad + "ponder = 0\n",
         {"transposition table size set to 16MB."}},
        {"long comment hiding a setting", "#" + pad + "ponder = 0\nhash_size = 16\n",
         {"transposition table size set to 16MB."}},
        {"value after long blanks", "hash_size =" + pad + "8\n", {"transposition table size set to 8MB."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EngineRun run = runWithConfig(c.config);
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<std::string> expected = c.out;
        expected.insert(expected.end(), {NO_BOOK, ""});
        expectLines(splitLines(run.out), expected);
    }
}

// The key has 401 characters, and the error must quote it without cutting it. It starts with x, a
// letter whose lines are considered, unlike a or z.
TEST(Config, LongKeyIsReportedWhole) {
    const std::string key = "x" + std::string(400, 'k');
    const EngineRun run = runWithConfig(key + " = 1\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Error: config option " + key + " not recognized.\n");
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. The field out lists what lines before the bad one still print, and err is the exact
// text on standard error.
struct FatalCase {
    const char* name;
    std::string config;
    std::vector<std::string> out;
    std::string err;
};

// Settings take effect line by line, so "ponder = 0" before a bad line still prints its message. A
// parse error echoes the line with its own ending, hence no newline after "resign" in
// LastLineWithoutNewline. The range cases lie just outside the limits, such as 98304 against 98303
// or 257 against 256.
const FatalCase fatalCases[] = {
    {"NoBlankBeforeEquals", "hash_size= 16\n", {}, "Error parsing this line in config file: hash_size= 16\n"},
    {"NoValue", "ponder = 0\ndelay_init\n", {"pondering disabled."},
     "Error parsing this line in config file: delay_init\n"},
    {"LastLineWithoutNewline", "resign", {}, "Error parsing this line in config file: resign"},
    {"UnknownKey", "ponder = 0\nfoo = 1\n", {"pondering disabled."}, "Error: config option foo not recognized.\n"},
    {"UnknownKeyBeforeIgnore", "foo = 1\nignore_unknown_options = 1\n", {},
     "Error: config option foo not recognized.\n"},
    {"KeysAreCaseSensitive", "Hash_size = 16\n", {}, "Error: config option Hash_size not recognized.\n"},
    {"HashSizeZero", "hash_size = 0\n", {}, "Error: config option hash_size must be at least 1 and at most 98303.\n"},
    {"HashSizeNotANumber", "hash_size = big\n", {},
     "Error: config option hash_size must be at least 1 and at most 98303.\n"},
    {"HashSizeTooLarge", "hash_size = 98304\n", {},
     "Error: config option hash_size must be at least 1 and at most 98303.\n"},
    {"PawnHashSizeNegative", "pawn_hash_size = -3\n", {},
     "Error: config option pawn_hash_size must be at least 1 and at most 65535.\n"},
    {"PawnHashSizeTooLarge", "pawn_hash_size = 65536\n", {},
     "Error: config option pawn_hash_size must be at least 1 and at most 65535.\n"},
    {"ThreadsZero", "threads = 0\n", {}, "Error: config option threads must be at least 1 and at most 256.\n"},
    {"ThreadsTooMany", "threads = 257\n", {}, "Error: config option threads must be at least 1 and at most 256.\n"},
    // a negative reduction would make the first iteration endless
    {"NullMoveReductionNegative", "R_null_move = -2\n", {}, "Error: config option R_null_move must be at least 0.\n"},
};

class FatalConfig : public testing::TestWithParam<FatalCase> {};

TEST_P(FatalConfig, StopsWithStatusOneBeforeAnyProtocolOutput) {
    // Both commands would print something in a running engine, an empty line and the feature
    // lines, so their absence shows that the config was rejected first.
    const EngineRun run = runWithConfig(GetParam().config, "xboard\nprotover 2\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, GetParam().err);
    expectLines(splitLines(run.out), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Config, FatalConfig, testing::ValuesIn(fatalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// NO_BOOK stands between the first FEATURE_LINE and its "feature done=1", which marks the moment
// of initialisation. The second pair of feature lines has nothing between them, since
// initialisation happens once.
TEST(DelayInit, FirstProtoverTwoInitialisesBetweenTheFeatureLines) {
    const EngineRun run = runWithConfig(SMALL_HASH + "delay_init = 1\n",
                                        "xboard\nprotover 1\nprotover 2\nprotover 3\ngetreadings\n");
    EXPECT_EQ(run.status, 0);
    expectLines(splitLines(run.out),
                {SMALL_HASH_MESSAGE, "delay initialization set to 1.", "", FEATURE_LINE, NO_BOOK, "feature done=1",
                 FEATURE_LINE, "feature done=1", "White clock: 5", "Black clock: 5"});
}

TEST(DelayInit, ACommandThatNeedsTheEngineInitialisesItWithoutFeatureLines) {
    std::vector<std::string> expected = {SMALL_HASH_MESSAGE, "delay initialization set to 1.", "", NO_BOOK};
    expected.insert(expected.end(), INITIAL_BOARD.begin(), INITIAL_BOARD.end());
    expected.insert(expected.end(), {FEATURE_LINE, "feature done=1"});
    const EngineRun run = runWithConfig(SMALL_HASH + "delay_init = 1\n", "xboard\nping 1\nprintboard\nprotover 2\n");
    EXPECT_EQ(run.status, 0);
    // The ping is answered before initialisation, so its reply goes to index 3, after the two
    // config messages and the empty line and before NO_BOOK. It is printboard that triggers the
    // initialisation, and the later "protover 2" then prints its two lines together.
    expected.insert(expected.begin() + 3, "pong 1");
    expectLines(splitLines(run.out), expected);
}

// Here NO_BOOK comes before the empty line that answers "xboard": without the delay,
// initialisation is over before the first command is answered.
TEST(DelayInit, WithoutDelayTheFeatureLinesFollowEachOther) {
    const EngineRun run = runWithConfig(SMALL_HASH, "xboard\nprotover 2\n");
    expectLines(splitLines(run.out), {SMALL_HASH_MESSAGE, NO_BOOK, "", FEATURE_LINE, "feature done=1"});
}

}  // namespace
