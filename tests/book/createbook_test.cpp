/*
 * Tests turning a text book into book.bin. Each test writes a text to its own directory, runs
 * createBook on it, and compares both the console output and the bytes produced, either with a
 * layout built by hand or through the strict parser of the fixture. Bad moves are reported and
 * stored as move 0, unreadable positions are reported and skipped, and the entry count must match
 * the records in either case. The final test hands the result to loadBook and probeBook, joining
 * writer and reader.
 */
#include <algorithm>

#include "book/book_fixture.h"
#include "board/fen.h"
#include "book/createbook.h"

namespace {

constexpr std::uint64_t INITIAL_KEY = 10806660456262643962ULL;
constexpr Move E2E4 = 0x570C;
constexpr Move D2D4 = 0x56CB;
// Position lines hold four FEN fields; boardOf adds the two counters before it sets up the board.
const std::string START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
const std::string PROMOTION = "k7/4P3/8/8/8/8/8/4K3 w - -";
const std::string ILLEGAL = "ERROR: move in opening book not legal.";

class CreateBook : public BookDirTest {
protected:
    // Returns the console output; the book itself is left in book.bin in the test's directory for
    // the caller to read.
    std::string run(const std::string& text, const std::string& name = "book.txt") {
        writeFile(name, text);
        testing::internal::CaptureStdout();
        createBook(pos, name);
        return testing::internal::GetCapturedStdout();
    }
    // The board printout of a position line, as the illegal-move report shows it.
    std::string boardOf(const std::string& positionLine) {
        // Overwrites pos, so the tests call it after createBook has finished.
        setBoardFromFEN(pos, positionLine + " 0 1");
        testing::internal::CaptureStdout();
        printBoard(pos);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(CreateBook, EndLineOnlyWritesACountOfZero) {
    EXPECT_EQ(run("#END#\n"), "done\n");
    EXPECT_EQ(readBytes("book.bin"), littleEndian(0, 8));
}

TEST_F(CreateBook, SmallBookByteLayout) {
    EXPECT_EQ(run(START + "\ne2e4{10} d2d4{5}\n#END#\n"), "done\n");
    // One record of 8 + 1 + 2 * 8 = 25 bytes follows the count. The '\x02' is the number of moves,
    // and the pairs keep the order of the text.
    EXPECT_EQ(readBytes("book.bin"), littleEndian(1, 8) + littleEndian(INITIAL_KEY, 8) + '\x02' +
                                         littleEndian(E2E4, 4) + littleEndian(10, 4) +
                                         littleEndian(D2D4, 4) + littleEndian(5, 4));
}

TEST_F(CreateBook, CarriageReturnLineEndsGiveTheSameBook) {
    run(START + "\ne2e4{10} d2d4{5}\n#END#\n");
    const std::string withFeeds = readBytes("book.bin");
    EXPECT_EQ(run(START + "\r\ne2e4{10} d2d4{5}\r\n#END#\r\n"), "done\n");
    EXPECT_EQ(readBytes("book.bin"), withFeeds);
}

TEST_F(CreateBook, TokensGiveTheirMoveAndWeight) {
    // A token is a move followed by a weight in braces. The weight is read from the digits after
    // the brace and is 0 if there are none. A token whose move is refused still takes its place in
    // the record as move 0, with whatever weight could be read: "e2e5{7}" becomes 0 and 7.
    const struct {
        std::string position, token;
        Move move;
        std::uint32_t weight;
        bool reported;
    } cases[] = {
        {START, "e2e4{12}", E2E4, 12, false},
        {START, "e2e4{x}", E2E4, 0, false},
        {START, "e2e4{}", E2E4, 0, false},
        {START, "e2e4{7]", E2E4, 7, false},          // any closing character
        {START, "e2e4{3x}", E2E4, 3, false},         // digits up to the first other character
        {PROMOTION, "e7e8q{3}", 0x215F34, 3, false},
        {PROMOTION, "e7e8n{2}", 0x615F34, 2, false},
        {PROMOTION, "e7e8{3}", 0, 3, true},          // a promotion needs its letter
        {START, "e2e5{7}", 0, 7, true},
        {START, "e2e4{", 0, 0, true},                // shorter than six characters
        {START, "e2e4", 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        const std::string out = run(c.position + "\n" + c.token + "\n#END#\n");
        EXPECT_EQ(out.find(ILLEGAL) != std::string::npos, c.reported) << out;
        const ParsedBook parsed = parseBookBytes(readBytes("book.bin"));
        ASSERT_TRUE(parsed.exact);
        ASSERT_EQ(parsed.records.size(), 1u);
        ASSERT_EQ(parsed.records[0].pairs.size(), 1u);
        EXPECT_EQ(parsed.records[0].pairs[0].first, c.move);
        EXPECT_EQ(parsed.records[0].pairs[0].second, c.weight);
    }
}

TEST_F(CreateBook, IllegalMoveReportsTheMoveTheBoardAndThePositionLine) {
    const std::string out = run(START + "\ne2e4{10} e2e5{3} e2e4{\n#END#\n");
    const std::string board = boardOf(START);
    // Each refused token gets its own report: the message joined to the move, the board, then the
    // position line. "e2e5{3}" is shown without its weight, while the too short "e2e4{" appears
    // whole.
    EXPECT_EQ(out, ILLEGAL + "e2e5\n" + board + START + "\n" + ILLEGAL + "e2e4{\n" + board + START + "\ndone\n");
    EXPECT_EQ(readBytes("book.bin"), littleEndian(1, 8) + littleEndian(INITIAL_KEY, 8) + '\x03' +
                                         littleEndian(E2E4, 4) + littleEndian(10, 4) + littleEndian(0, 4) +
                                         littleEndian(3, 4) + littleEndian(0, 4) + littleEndian(0, 4));
}

// Whatever the text, book.bin's entry count equals the records that follow it.
TEST_F(CreateBook, BrokenFormatsStillGiveAnExactFile) {
    const std::string pair = START + "\ne2e4{1}\n";
    const std::string after = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3\ne7e5{2}\n";
    // A position counts once a moves line follows it, even an empty one, which gives a record with
    // no moves. Without that line it is dropped. An unreadable position takes its moves line with
    // it, so the pair after it is still read in step.
    const struct {
        const char* name;
        std::string text;
        std::size_t records;
    } cases[] = {
        {"no end line", pair + after, 2},
        {"no end line nor last line feed", pair + after.substr(0, after.size() - 1), 2},
        {"position without moves before the end line", pair + START + "\n#END#\n", 1},
        {"position without moves at the end", pair + START, 1},
        {"lines after the end line", pair + "#END#\n" + after + after, 1},
        {"empty moves line", START + "\n\n#END#\n", 1},
        {"unreadable position line", "8/8/8 w - -\ne2e4{1}\n" + pair + "#END#\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = run(c.text);
        // The length is checked first because substr would throw if the start position wrapped
        // around on a shorter output.
        EXPECT_TRUE(out.size() >= 5 && out.substr(out.size() - 5) == "done\n") << out;
        const ParsedBook parsed = parseBookBytes(readBytes("book.bin"));
        EXPECT_TRUE(parsed.exact);
        EXPECT_EQ(parsed.records.size(), c.records);
    }
}

TEST_F(CreateBook, UnreadablePositionLineIsReportedAndSkipped) {
    const std::string out = run("8/8/8 w - -\ne2e4{1}\n#END#\n");
    EXPECT_NE(out.find("8/8/8 w - -"), std::string::npos) << out;
    EXPECT_EQ(readBytes("book.bin"), littleEndian(0, 8));
}

TEST_F(CreateBook, MoreThan255TokensKeepTheFirst255) {
    std::string moves = "e2e4{1}";
    // With the first token this makes 300: e2e4 at index 0, d2d4 at 1 to 254, g1f3 from 255 on.
    // The number of moves is stored in one byte, so 255 is the most a record can hold.
    for (int i = 1; i < 300; ++i) moves += i < 255 ? " d2d4{2}" : " g1f3{3}";
    const std::string out = run(START + "\n" + moves + "\n#END#\n");
    // Two lines in all: one message about the limit, however many tokens are dropped, and "done".
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
    EXPECT_NE(out.find("255"), std::string::npos);
    const ParsedBook parsed = parseBookBytes(readBytes("book.bin"));
    ASSERT_TRUE(parsed.exact);
    ASSERT_EQ(parsed.records[0].pairs.size(), 255u);
    EXPECT_EQ(parsed.records[0].pairs[0].first, E2E4);
    // Index 254 is the last one kept; a g1f3 here would mean that the cut was made in the wrong
    // place.
    EXPECT_EQ(parsed.records[0].pairs[254].first, D2D4);
}

TEST_F(CreateBook, MissingTextBookLeavesBookBinAsItWas) {
    writeFile("book.bin", "old book");
    testing::internal::CaptureStdout();
    createBook(pos, "no-such-book.txt");
    createBook(pos, dir);   // a directory opens but cannot be read
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "failed to open beowolf book\nfailed to open beowolf book\n");
    // Both attempts must fail before book.bin is touched.
    EXPECT_EQ(readBytes("book.bin"), "old book");
}

TEST_F(CreateBook, RerunsWriteIdenticalFiles) {
    const std::string text = START + "\ne2e4{10} d2d4{5} c2c4{1}\n" +
                             "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3\nc7c5{4} e7e5{3}\n#END#\n";
    run(text);
    const std::string first = readBytes("book.bin");
    // The second run finds a finished book.bin in place and must replace it, not add to it.
    run(text);
    EXPECT_EQ(readBytes("book.bin"), first);
    EXPECT_EQ(parseBookBytes(first).records.size(), 2u);
}

TEST_F(CreateBook, CreatedBookLoadsAndPlays) {
    run(START + "\ne2e4{10}\n#END#\n");
    testing::internal::CaptureStdout();
    loadBook(book, bookFileName);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // pos was handed to createBook, so it is set up afresh before the probe looks for the initial
    // position.
    setInitialPosition(pos);
    EXPECT_EQ(probeBook(book, pos), E2E4);
}

}  // namespace
