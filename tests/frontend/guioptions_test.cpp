// Settings from the interface: with gui_options on, the handshake offers them as options, and
// "option", "memory" and "cores" set them.
#include <gtest/gtest.h>

#include "frontend/session.h"
#include "support/engine_process.h"

namespace {

const std::string GUI_CONFIG = "gui_options = 1\nhash_size = 16\n";
const std::string GUI_MESSAGE = "gui options set to 1.";
const std::string OPTION_FEATURES =
    "feature memory=1 smp=1 option=\"resign -spin 950 -2147483648 2147483647\" option=\"use_tabs_in_post -check 0\" "
    "option=\"resign_count -spin 3 -2147483648 2147483647\" option=\"R_null_move -spin 3 0 2147483647\" "
    "option=\"out_of_book_moves -spin 5 -2147483648 2147483647\" "
    "option=\"fail_low_threshold -spin 50 -2147483648 2147483647\" "
    "option=\"easy_move_delta -spin 200 -2147483648 2147483647\" option=\"strong_search -check 0\" "
    "option=\"limit_strength -check 0\" option=\"elo -spin 2000 1400 2000\"";

// The feature line of an interface offered the settings: Chess960 is offered too.
const std::string OFFERED_FEATURE_LINE = [] {
    std::string line = FEATURE_LINE;
    line.replace(line.find("variants=\"normal\""), 17, "variants=\"normal,fischerandom\"");
    return line;
}();

// The option features once the values are what these texts say.
std::string optionFeatures(const std::string& resign, const std::string& tabs, const std::string& nullMove) {
    std::string features = OPTION_FEATURES;
    features.replace(features.find("resign -spin 950"), 16, "resign -spin " + resign);
    features.replace(features.find("use_tabs_in_post -check 0"), 25, "use_tabs_in_post -check " + tabs);
    features.replace(features.find("R_null_move -spin 3"), 19, "R_null_move -spin " + nullMove);
    return features;
}

// The handshake again: its feature lines show the settings as they are now.
std::vector<std::string> handshakeAgain(EngineProcess& engine) {
    sendLine(engine, "protover 2");
    return readUntil(engine, "feature done=1");
}

TEST(GuiOptions, TheHandshakeOffersMemoryCoresAndTheUserSettingsBetweenItsTwoLines) {
    EngineProcess engine = startEngine(makeWorkDir(GUI_CONFIG));
    sendLines(engine, {"xboard", "protover 2"});
    expectLines(readUntil(engine, "feature done=1"),
                {GUI_MESSAGE, SMALL_HASH_MESSAGE, NO_BOOK, "", OFFERED_FEATURE_LINE, OPTION_FEATURES, "feature done=1"});
    EXPECT_EQ(finishEngine(engine), 0);

    // the values offered are those of the file
    engine = startEngine(makeWorkDir(GUI_CONFIG + "resign = -500\nuse_tabs_in_post = 7\nR_null_move = 2\n"));
    sendLines(engine, {"xboard", "protover 2"});
    const auto lines = readUntil(engine, "feature done=1");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], optionFeatures("500", "1", "2"));
    EXPECT_EQ(finishEngine(engine), 0);
}

// With the initialisation delayed, "memory" before the handshake initialises first (its tables
// would otherwise be made again at their set sizes), and the handshake then initialises nothing.
TEST(GuiOptions, MemoryBeforeADelayedInitialisationInitialisesFirst) {
    const EngineRun run =
        runEngineFull("xboard\nmemory 64\nprotover 2\n", makeWorkDir(GUI_CONFIG + "delay_init = 1\n"));
    EXPECT_EQ(run.status, 0);
    expectLines(splitLines(run.out), {GUI_MESSAGE, SMALL_HASH_MESSAGE, "delay initialization set to 1.", "", NO_BOOK,
                                      OFFERED_FEATURE_LINE, OPTION_FEATURES, "feature done=1"});
}

TEST(GuiOptions, OptionSetsAUserSettingAndARefusedValueChangesNothing) {
    EngineProcess engine = startReadyEngine(GUI_CONFIG);
    const struct {
        const char* line;
        const char* answer;
    } refused[] = {
        {"option resign", "Error (missing value): option resign"},
        {"option nonsense=1", "Error (unknown option): option nonsense=1"},
        {"option =1", "Error (unknown option): option =1"},
        {"option Resign=1", "Error (unknown option): option Resign=1"},
        // set up otherwise: by the file, "hard" and "easy", "memory", or read by nothing
        {"option gui_options=0", "Error (unknown option): option gui_options=0"},
        {"option delay_init=1", "Error (unknown option): option delay_init=1"},
        {"option ignore_unknown_options=1", "Error (unknown option): option ignore_unknown_options=1"},
        {"option ponder=0", "Error (unknown option): option ponder=0"},
        {"option hash_size=64", "Error (unknown option): option hash_size=64"},
        {"option pawn_hash_size=2", "Error (unknown option): option pawn_hash_size=2"},
        {"option resign_depth=2", "Error (unknown option): option resign_depth=2"},
        {"option R_null_move=-1", "Error (value out of range): option R_null_move=-1"},
        {"memory 1", "Error (value out of range): memory 1"},
        {"memory 0", "Error (value out of range): memory 0"},
        {"memory -64", "Error (value out of range): memory -64"},
        {"memory lots", "Error (value out of range): memory lots"},
    };
    for (const auto& c : refused) {
        sendLine(engine, c.line);
        EXPECT_EQ(collectUntilPong(engine), std::vector<std::string>{c.answer}) << c.line;
    }
    expectLines(handshakeAgain(engine), {OFFERED_FEATURE_LINE, OPTION_FEATURES, "feature done=1"});

    // Values are read as the file's are: a negative resign threshold as it is, a check as 0 or 1.
    sendLines(engine, {"option resign=-400", "option use_tabs_in_post=5", "option R_null_move=0", "memory 64",
                       "cores 2"});
    EXPECT_EQ(collectUntilPong(engine), std::vector<std::string>{});
    expectLines(handshakeAgain(engine), {OFFERED_FEATURE_LINE, optionFeatures("400", "1", "0"), "feature done=1"});
    // and the engine plays on with them
    sendLines(engine, {"new", "st 1", "go"});
    EXPECT_TRUE(lineMatches("move *", readUntilMatch(engine, "move *").back()));
    EXPECT_EQ(finishEngine(engine), 0);
}

// With the setting off (the default) none of these is answered, and the handshake is as always.
TEST(GuiOptions, WithoutTheSettingTheCommandsAreIgnored) {
    EngineProcess engine = startReadyEngine();
    sendLines(engine, {"option resign=1", "option nonsense", "memory 1", "memory 64", "cores 0", "cores 2"});
    EXPECT_EQ(collectUntilPong(engine), std::vector<std::string>{});
    expectLines(handshakeAgain(engine), {FEATURE_LINE, "feature done=1"});
    EXPECT_EQ(finishEngine(engine), 0);
}

// A running analysis is stopped before the tables or the settings change and resumed after:
// it starts again from the first iteration, showing the new setting.
TEST(GuiOptions, ChangesDuringAnalysisRestartItOnTheChangedEngine) {
    EngineProcess engine = startReadyEngine(GUI_CONFIG);
    sendLines(engine, {"post", "analyze"});
    EXPECT_TRUE(lineMatches("1 *", readUntilMatch(engine, "1 *").back()));
    sendLine(engine, "memory 32");
    sendLine(engine, "option use_tabs_in_post=1");
    EXPECT_TRUE(lineMatches("1\t*", readUntilMatch(engine, "1\t*").back()));
    sendLines(engine, {"exit", "printboard"});
    EXPECT_EQ(readUntil(engine, "[/current board]").back(), "[/current board]");
    EXPECT_EQ(finishEngine(engine), 0);
    EXPECT_EQ(engine.errPending, "");
}

// Tables the machine cannot give are refused, and the engine keeps the ones it has.
TEST(GuiOptions, MemoryThatCannotBeHadIsRefusedAndTheGameGoesOn) {
    if (SANITIZED_ENGINE) GTEST_SKIP() << "address-space limits do not apply to a sanitized engine";
    EngineProcess engine = startEngine(makeWorkDir(GUI_CONFIG), std::size_t{1} << 30);
    sendLines(engine, {"xboard", "protover 2"});
    readUntil(engine, "feature done=1");
    sendLines(engine, {"memory 4000", "memory 64"});
    EXPECT_EQ(collectUntilPong(engine), std::vector<std::string>{"Error (not enough memory): memory 4000"});
    sendLines(engine, {"new", "st 1", "go"});
    EXPECT_TRUE(lineMatches("move *", readUntilMatch(engine, "move *").back()));
    EXPECT_EQ(finishEngine(engine), 0);
}

}  // namespace
