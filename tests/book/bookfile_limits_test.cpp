// Book files no interface should hand the engine: huge or junk. The engine refuses what is too
// large to be a book, reads the rest a record at a time, and always goes on to play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

constexpr std::uint64_t MB = std::uint64_t{1} << 20;
// Well below any of the files below: memory that follows a file's size shows as a failure.
const std::size_t ADDRESS_SPACE = SANITIZED_ENGINE ? 0 : 200 * MB;

bool hasLine(const std::string& output, const std::string& line) {
    return ("\n" + output).find("\n" + line + "\n") != std::string::npos;
}

// A file of zeros of that size that takes no room on the disk.
void makeSparseFile(const std::string& path, std::uint64_t size) {
    writeFile(path, "");
    std::filesystem::resize_file(path, size);
}

const struct SizeCase {
    const char* name;
    std::uint64_t size;
    std::string warning;   // for a file called big.bin
} SIZE_CASES[] = {
    {"40 GB", 40 * 1024 * MB, "WARNING: big.bin is larger than 256 MB. Running without a book."},
    {"3 GB", 3 * 1024 * MB, "WARNING: big.bin is larger than 256 MB. Running without a book."},
    {"one byte past 256 MB", 256 * MB + 1, "WARNING: big.bin is larger than 256 MB. Running without a book."},
    // Below the limit: an entry count of 0, then 250 MB that are never read.
    {"250 MB of zeros", 250 * MB, "WARNING: big.bin does not match its entry count of 0. Using its 0 whole records."},
};

std::string asBookBin(const std::string& warning) {
    return "WARNING: book.bin" + warning.substr(std::string("WARNING: big.bin").size());
}

TEST(BookFileLimits, HugeOrJunkBookBinAtStartUpIsRefusedAndPlayGoesOn) {
    for (const SizeCase& c : SIZE_CASES) {
        SCOPED_TRACE(c.name);
        const std::string dir = makeWorkDir("hash_size = 1\nponder = 0\n");
        makeSparseFile(dir + "/book.bin", c.size);
        const EngineRun run = runEngineFull("xboard\nnew\nst 1\nsd 2\ngo\nquit\n", dir, ADDRESS_SPACE);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(hasLine(run.out, asBookBin(c.warning))) << run.out;
        EXPECT_NE(run.out.find("\nmove "), std::string::npos) << run.out;
        std::filesystem::remove_all(dir);
    }
}

TEST(BookFileLimits, HugeOrJunkBookFileInUciIsRefusedAndPlayGoesOn) {
    for (const SizeCase& c : SIZE_CASES) {
        SCOPED_TRACE(c.name);
        const std::string dir = makeWorkDir("hash_size = 1\n");
        makeSparseFile(dir + "/big.bin", c.size);
        EngineProcess engine = startEngine(dir, ADDRESS_SPACE);
        sendLines(engine, {"uci", "setoption name BookFile value big.bin", "isready"});
        const std::vector<std::string> answer = readUntil(engine, "readyok");
        EXPECT_NE(std::find(answer.begin(), answer.end(), "info string " + c.warning), answer.end());
        sendLines(engine, {"position startpos", "go depth 2"});
        const std::vector<std::string> search = readUntil(engine, "bestmove ", true);
        ASSERT_FALSE(search.empty());
        EXPECT_EQ(search.back().rfind("bestmove ", 0), 0u);
        sendLine(engine, "quit");
        EXPECT_EQ(finishEngine(engine), 0) << engine.errPending;
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
