// The book through the engine binary: the start-up warning, "createbook ", and the next run
// playing from the book it made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

#include "support/engine_process.h"

namespace {

// Matches a whole line, so "done" is not found inside a longer one. The newline put in front lets
// the first line match; a last line without its line feed does not count.
bool hasLine(const std::string& output, const std::string& line) {
    return ("\n" + output).find("\n" + line + "\n") != std::string::npos;
}

TEST(BookEngine, StartsWithoutABookWhenBookBinIsMissing) {
    const std::string dir = makeTempDir();
    EXPECT_TRUE(hasLine(runEngine("xboard\nquit\n", dir), "WARNING: cannot open book.bin. Running without a book."));
    std::filesystem::remove_all(dir);
}

// A book.bin that is no regular file cannot be read as a book: the warning, and play goes on.
TEST(BookEngine, BookBinThatIsNoRegularFileIsABookThatCannotBeRead) {
    // Each kind defeats a plain read in its own way: a directory opens but cannot be read,
    // /dev/zero never ends, and opening a pipe waits for a writer. An engine that simply read the
    // file could hang on the last two.
    const struct {
        const char* name;
        void (*make)(const std::string& path);
    } cases[] = {
        {"directory", [](const std::string& path) { std::filesystem::create_directory(path); }},
        {"link to /dev/zero", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
        {"named pipe", [](const std::string& path) { mkfifo(path.c_str(), 0600); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = makeWorkDir("hash_size = 16\nponder = 0\n");
        c.make(dir + "/book.bin");
        // "st 1" limits the search to a second per move, since without a book the engine has to
        // find its move by searching.
        const EngineRun run = runEngineFull("xboard\nst 1\ngo\nquit\n", dir);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(hasLine(run.out, "WARNING: cannot open book.bin. Running without a book.")) << run.out;
        // The leading newline demands a line that starts with "move ", so other text containing
        // the word does not pass.
        EXPECT_NE(run.out.find("\nmove "), std::string::npos) << run.out;
        std::filesystem::remove_all(dir);
    }
}

// A book takes memory in proportion to its file: a 17 MB book of a million positions loads and
// plays within an address space of 200 MB.
TEST(BookEngine, LargeBookLoadsInMemoryProportionalToItsFile) {
    if (SANITIZED_ENGINE) GTEST_SKIP() << "address-space limits do not apply to a sanitized engine";
    constexpr std::uint64_t INITIAL_KEY = 10806660456262643962ULL;
    constexpr std::uint32_t G1F3 = 0x3546;
    // Each record takes 8 + 1 + 4 + 4 = 17 bytes, so the file is 8 + 17 * 1000000 = 17000008 bytes
    // long.
    constexpr std::uint64_t POSITIONS = 1000000;
    std::string bytes;
    // Writes the low byte first, the byte order of the book file.
    const auto append = [&bytes](std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i));
    };
    append(POSITIONS, 8);
    std::uint64_t key = 1;
    // Starts at 1 because the record for the initial position, added after the loop, completes the
    // count.
    for (std::uint64_t i = 1; i < POSITIONS; ++i) {
        // A linear congruential step modulo 2^64. With an odd increment and a multiplier that
        // leaves 1 when divided by 4 it has full period, so these keys are all different, and they
        // come in no sorted order.
        key = key * 6364136223846793005ULL + 1442695040888963407ULL;
        append(key, 8);
        append(1, 1);
        append(G1F3, 4);
        append(1, 4);
    }
    // The one record the test plays from comes last, so a loader that stopped early would not find
    // it.
    append(INITIAL_KEY, 8);
    append(1, 1);
    append(G1F3, 4);
    append(1, 4);
    const std::string dir = makeWorkDir("hash_size = 1\n");
    writeFile(dir + "/book.bin", bytes);
    // The last argument is the address-space limit in bytes: 200 << 20 is 209715200, about twelve
    // times the file size.
    const EngineRun run = runEngineFull("xboard\nnew\ngo\nquit\n", dir, std::size_t{200} << 20);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(hasLine(run.out, "move g1f3")) << run.out;
    std::filesystem::remove_all(dir);
}

TEST(BookEngine, BookMadeByCreatebookIsPlayedInTheNextRun) {
    const std::string dir = makeTempDir();
    // The text book pairs a position line, a FEN without its two move counters, with a line of
    // moves that carry their weights in braces; "#END#" closes it.
    writeFile(dir + "/mine.txt", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\ng1f3{5}\n#END#\n");
    EXPECT_TRUE(hasLine(runEngine("xboard\ncreatebook mine.txt\nquit\n", dir), "done"));
    // The new book is written under this name and then renamed, so a leftover would mean the last
    // step did not happen.
    EXPECT_FALSE(std::filesystem::exists(dir + "/book.bin.new"));
    // A second process has nothing but the file to go on, so a book move here proves that book.bin
    // was written and loaded.
    const std::string out = runEngine("xboard\nnew\ngo\nquit\n", dir);
    EXPECT_FALSE(hasLine(out, "WARNING: cannot open book.bin. Running without a book.")) << out;
    EXPECT_TRUE(hasLine(out, "(book move)")) << out;
    EXPECT_TRUE(hasLine(out, "move g1f3")) << out;
    std::filesystem::remove_all(dir);
}

// "createbook" puts the new book in place only when it is complete: a text that is no book, a
// full disk or a book that cannot be replaced leaves the old one as it was, and says why.
TEST(BookEngine, CreatebookThatFailsKeepsTheOldBookAndSaysWhy) {
    const std::string kept = ". book.bin is left as it was.";
    const std::string onePosition = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\ng1f3{5}\n#END#\n";
    // prepare is null where the directory needs nothing special. The "full disk" case points
    // book.bin.new at /dev/full, where writes fail with "No space left on device"; a directory
    // under that name makes the open itself fail. In "the book itself" the text to read is
    // book.bin, which must also survive being its own source.
    const struct {
        const char* name;
        std::string text;   // the text book, notes.txt
        void (*prepare)(const std::string& dir);
        std::string textBook;
        std::string answer;
    } cases[] = {
        {"no position pairs", "Some notes.\nNo book in them.\n", nullptr, "notes.txt",
         "failed to create book.bin: no book positions in notes.txt" + kept},
        {"empty text", "", nullptr, "notes.txt", "failed to create book.bin: no book positions in notes.txt" + kept},
        {"the book itself", "", nullptr, "book.bin", "failed to create book.bin: no book positions in book.bin" + kept},
        {"full disk", onePosition,
         [](const std::string& dir) { std::filesystem::create_symlink("/dev/full", dir + "/book.bin.new"); },
         "notes.txt", "failed to create book.bin: cannot write book.bin.new (No space left on device)" + kept},
        {"new book cannot be opened", onePosition,
         [](const std::string& dir) { std::filesystem::create_directory(dir + "/book.bin.new"); }, "notes.txt",
         "failed to create book.bin: cannot open book.bin.new (Is a directory)" + kept},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = makeTempDir();
        const std::string oldBook = "\x01\0\0\0\0\0\0\0old book";
        writeFile(dir + "/book.bin", oldBook);
        writeFile(dir + "/notes.txt", c.text);
        if (c.prepare) c.prepare(dir);
        const std::string out = runEngine("xboard\ncreatebook " + c.textBook + "\nquit\n", dir);
        // The whole answer is compared, including the system's error text in brackets, so the
        // reason must be the one that this case provokes.
        EXPECT_TRUE(hasLine(out, c.answer)) << out;
        EXPECT_FALSE(hasLine(out, "done")) << out;
        std::ifstream book(dir + "/book.bin", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(book), {}), oldBook);
        std::filesystem::remove_all(dir);
    }
}

TEST(BookEngine, CreatebookThatCannotReplaceTheBookSaysWhyAndLeavesNoNewBook) {
    const std::string dir = makeTempDir();
    // A file cannot be renamed over a directory, so here the new book is written in full and the
    // failure comes at the very last step.
    std::filesystem::create_directory(dir + "/book.bin");
    writeFile(dir + "/mine.txt", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\ng1f3{5}\n#END#\n");
    const std::string out = runEngine("xboard\ncreatebook mine.txt\nquit\n", dir);
    EXPECT_TRUE(hasLine(out, "failed to create book.bin: cannot rename book.bin.new to book.bin (Is a directory). "
                             "book.bin is left as it was."))
        << out;
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/book.bin"));
    // The finished but unusable new book must be cleared away too, not just the old one kept.
    EXPECT_FALSE(std::filesystem::exists(dir + "/book.bin.new"));
    std::filesystem::remove_all(dir);
}

TEST(BookEngine, TeamBookBuildsThroughTheEngineAndOpensTheGame) {
    const std::string dir = makeTempDir();
    // The source directory macro has to be a string literal, because it is joined to the text
    // around it at compile time.
    const std::string created =
        runEngine("xboard\ncreatebook " QUILLMOOR_SOURCE_DIR "/book/quillmoor-book.txt\nquit\n", dir);
    EXPECT_TRUE(hasLine(created, "done")) << created;
    // An illegal move in the text does not stop createbook, which still ends with "done", so the
    // error reports have to be looked for separately.
    EXPECT_EQ(created.find("ERROR"), std::string::npos) << created;
    const std::string out = runEngine("xboard\nnew\ngo\nquit\n", dir);
    EXPECT_TRUE(hasLine(out, "(book move)")) << out;
    // Which move is played is left open: the choice between book moves is random by weight.
    EXPECT_NE(out.find("\nmove "), std::string::npos) << out;
    std::filesystem::remove_all(dir);
}

}  // namespace
