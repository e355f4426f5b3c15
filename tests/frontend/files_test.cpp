#include "frontend/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/session.h"
#include "support/engine_process.h"

namespace {

namespace fs = std::filesystem;

// Each test runs in an empty working directory of its own, with a home and a configuration
// directory beside it that hold only what the test puts there.
class FileSearch : public ::testing::Test {
protected:
    void SetUp() override {
        previous = fs::current_path();
        root = makeTempDir();
        fs::create_directories(root + "/work");
        fs::create_directories(root + "/home");
        fs::create_directories(root + "/xdg");
        fs::current_path(root + "/work");
        places = {root + "/xdg", root + "/home", root + "/share/book.bin"};
    }
    void TearDown() override {
        fs::current_path(previous);
        fs::remove_all(root);
    }
    void put(const std::string& path, const std::string& contents = "x") {
        const fs::path parent = fs::path(path).parent_path();
        if (!parent.empty()) fs::create_directories(parent);
        writeFile(path, contents);
    }
    std::string xdgConfig() const { return root + "/xdg/quillmoor/Quillmoor.cfg"; }
    std::string homeConfig() const { return root + "/home/.config/quillmoor/Quillmoor.cfg"; }

    fs::path previous;
    std::string root;
    FilePlaces places;
};

TEST_F(FileSearch, UserConfigFollowsXdgConfigHomeElseHome) {
    struct Case {
        std::string xdg, home, expected;
    };
    const std::vector<Case> cases = {
        {"/x/cfg", "/h", "/x/cfg/quillmoor/Quillmoor.cfg"},
        {"", "/h", "/h/.config/quillmoor/Quillmoor.cfg"},
        {"relative/cfg", "/h", "/h/.config/quillmoor/Quillmoor.cfg"},
        {"/x/cfg", "", "/x/cfg/quillmoor/Quillmoor.cfg"},
        {"", "", ""},
        {"relative/cfg", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(userConfigPath({c.xdg, c.home, ""}, "Quillmoor.cfg"), c.expected) << c.xdg << " " << c.home;
}

TEST_F(FileSearch, ConfigInTheWorkingDirectoryComesFirst) {
    put("Quillmoor.cfg");
    put(xdgConfig());
    put(homeConfig());
    EXPECT_EQ(findConfigFile(places, "Quillmoor.cfg"), "Quillmoor.cfg");
}

TEST_F(FileSearch, ConfigFallsBackOnTheUsersOwnFile) {
    put(xdgConfig());
    put(homeConfig());
    EXPECT_EQ(findConfigFile(places, "Quillmoor.cfg"), xdgConfig());
    places.xdgConfigHome = "";
    EXPECT_EQ(findConfigFile(places, "Quillmoor.cfg"), homeConfig());
}

// With XDG_CONFIG_HOME set, ~/.config is not where the user's settings are.
TEST_F(FileSearch, ConfigUnderHomeIsIgnoredWhereXdgConfigHomeIsSet) {
    put(homeConfig());
    EXPECT_EQ(findConfigFile(places, "Quillmoor.cfg"), "Quillmoor.cfg");
}

// Where no file is found the working directory's name is kept, so that its absence gives the
// warning of a run without any.
TEST_F(FileSearch, NothingFoundKeepsTheLocalNames) {
    fs::create_directories(xdgConfig());  // a directory of that name is no settings file
    EXPECT_EQ(findConfigFile(places, "Quillmoor.cfg"), "Quillmoor.cfg");
    EXPECT_EQ(findConfigFile({"", "", ""}, "Quillmoor.cfg"), "Quillmoor.cfg");
    EXPECT_EQ(findBookFile(places, "book.bin"), "book.bin");
    EXPECT_EQ(findBookFile({"", "", ""}, "book.bin"), "book.bin");
}

TEST_F(FileSearch, BookInTheWorkingDirectoryComesFirstThenTheInstalledOne) {
    put(places.installedBook);
    EXPECT_EQ(findBookFile(places, "book.bin"), places.installedBook);
    put("book.bin");
    EXPECT_EQ(findBookFile(places, "book.bin"), "book.bin");
}

TEST_F(FileSearch, PlacesComeFromTheEnvironmentAndTheInstallation) {
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";
    setenv("XDG_CONFIG_HOME", "/some/config", 1);
    setenv("HOME", "/some/home", 1);
    const FilePlaces set = currentFilePlaces();
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    const FilePlaces unset = currentFilePlaces();
    if (savedXdg) setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    if (savedHome) setenv("HOME", home.c_str(), 1);

    EXPECT_EQ(set.xdgConfigHome, "/some/config");
    EXPECT_EQ(set.home, "/some/home");
    EXPECT_EQ(unset.xdgConfigHome, "");
    EXPECT_EQ(unset.home, "");
    EXPECT_EQ(fs::path(set.installedBook).filename(), "book.bin");
    EXPECT_TRUE(fs::path(set.installedBook).is_absolute());
    EXPECT_NE(set.installedBook.find("/games/quillmoor/"), std::string::npos);
}

// The real engine in an empty working directory, its home and configuration directory given
// to it as the test's: what it prints at start-up tells which settings file it read.
class EngineFiles : public FileSearch {
protected:
    std::vector<std::string> startupLines(const std::vector<std::string>& environment) {
        const EngineRun run = runEngineFull("xboard\n", root + "/work", 0, environment);
        EXPECT_EQ(run.status, 0) << run.err;
        return splitLines(run.out);
    }
    std::vector<std::string> both() const { return {"XDG_CONFIG_HOME=" + root + "/xdg", "HOME=" + root + "/home"}; }
};

TEST_F(EngineFiles, TheUsersOwnSettingsAreReadWhereTheWorkingDirectoryHasNone) {
    put(xdgConfig(), "resign_count = 7\n");
    put(homeConfig(), "resign_count = 8\n");
    expectLines(startupLines(both()), {"resign count set to 7.", NO_BOOK, ""});
    expectLines(startupLines({"XDG_CONFIG_HOME=", "HOME=" + root + "/home"}), {"resign count set to 8.", NO_BOOK, ""});
    put("Quillmoor.cfg", "resign_count = 9\n");
    expectLines(startupLines(both()), {"resign count set to 9.", NO_BOOK, ""});
}

// A rejected line of the user's file ends the engine as one of the working directory's does.
TEST_F(EngineFiles, TheUsersOwnFileIsJudgedLikeTheLocalOne) {
    put(xdgConfig(), "hash_size=16\n");
    const EngineRun run = runEngineFull("xboard\n", root + "/work", 0, both());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Error parsing this line in config file: hash_size=16\n");
}

// Where neither place holds a file, the start-up is the one of a run without any, byte for
// byte, whatever the environment names.
TEST_F(EngineFiles, WithoutAnyFileTheWarningsStayAsTheyAre) {
    const std::vector<std::vector<std::string>> environments = {
        both(), {"XDG_CONFIG_HOME=", "HOME="}, {"XDG_CONFIG_HOME=relative", "HOME=" + root + "/home"}};
    fs::create_directories(xdgConfig());  // a directory of that name is no settings file
    for (const auto& environment : environments) {
        const EngineRun run = runEngineFull("xboard\nprotover 2\n", root + "/work", 0, environment);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, NO_CONFIG + "\n" + NO_BOOK + "\n\n" + FEATURE_LINE + "\nfeature done=1\n");
        EXPECT_EQ(run.err, "");
    }
}

}  // namespace
