// The team's opening book: book/lines.txt replayed into book/quillmoor-book.txt by tools/bookgen.
#include <cstdlib>
#include <map>
#include <sstream>

#include "book/book_fixture.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "book/createbook.h"
#include "movegen/legal.h"
#include "notation/notation.h"

namespace {

const std::string SOURCE = QUILLMOOR_SOURCE_DIR;
const std::string TEXT_BOOK = SOURCE + "/book/quillmoor-book.txt";
const std::string LINES = SOURCE + "/book/lines.txt";

// Generates the full legal move list and searches it linearly, so a stored move must match a
// generated one in every encoded bit, not just in its squares.
bool isLegal(Position& pos, Move m) {
    MoveList legal;
    legalMoves(pos, legal);
    return std::find(legal.moves, legal.moves + legal.count, m) != legal.moves + legal.count;
}

class TeamBook : public BookDirTest {
protected:
    // The book is rebuilt for each test. Standard output is captured only around createBook,
    // because one test compares exactly what it prints, and the result is read back from book.bin
    // by its relative name.
    void SetUp() override {
        BookDirTest::SetUp();
        testing::internal::CaptureStdout();
        createBook(pos, TEXT_BOOK);
        createOutput = testing::internal::GetCapturedStdout();
        parsed = parseBookBytes(readBytes("book.bin"));
        // emplace keeps the first index for a repeated key, so a duplicate position leaves byKey
        // smaller than the record list.
        for (std::size_t i = 0; i < parsed.records.size(); ++i) byKey.emplace(parsed.records[i].key, i);
    }
    std::string createOutput;
    ParsedBook parsed;
    std::map<std::uint64_t, std::size_t> byKey;
};

TEST_F(TeamBook, BuildsWithoutAComplaint) {
    EXPECT_EQ(createOutput, "done\n");
    EXPECT_TRUE(parsed.exact);
    // A floor rather than an exact count, so the book may grow without touching this test.
    EXPECT_GE(parsed.records.size(), 300u);
    EXPECT_EQ(byKey.size(), parsed.records.size()) << "a position is listed twice";
}

// Each record's key is its position line's, and every stored move is legal there.
TEST_F(TeamBook, EveryStoredMoveIsLegalInItsPosition) {
    std::istringstream text(readBytes(TEXT_BOOK));
    std::string positionLine, movesLine;
    std::size_t i = 0;
    while (std::getline(text, positionLine) && positionLine != "#END#") {
        ASSERT_TRUE(std::getline(text, movesLine));
        ASSERT_LT(i, parsed.records.size());
        // Position lines carry no move counters, so " 0 1" completes them to a full FEN.
        ASSERT_TRUE(setBoardFromFEN(pos, positionLine + " 0 1")) << positionLine;
        // Records are matched by order: the n-th pair of text lines must have produced the n-th
        // record.
        const BookRecord& record = parsed.records[i++];
        EXPECT_EQ(record.key, pos.hash) << positionLine;
        ASSERT_FALSE(record.pairs.empty()) << positionLine;
        for (auto [move, weight] : record.pairs) {
            EXPECT_TRUE(move != NO_MOVE && isLegal(pos, move)) << positionLine << " " << move;
            EXPECT_GT(weight, 0u) << positionLine;
        }
    }
    // Catches surplus records at the end of the binary book, which the loop alone would not
    // notice.
    EXPECT_EQ(i, parsed.records.size());
}

// Playing each variation over the board meets the book at every move: the keys written from
// the text book are the keys of play (en-passant squares included) and no move was lost.
TEST_F(TeamBook, EveryVariationStaysInTheBookWhenPlayed) {
    std::istringstream lines(readBytes(LINES));
    std::string line;
    int variations = 0;
    while (std::getline(lines, line)) {
        // Without a '#', find gives npos and substr keeps the whole line. Lines that do not then
        // start with a number, such as blanks and pure comments, are skipped.
        std::istringstream tokens(line.substr(0, line.find('#')));
        long weight;
        if (!(tokens >> weight)) continue;
        ++variations;
        setInitialPosition(pos);
        int plies = 0;
        for (std::string text; tokens >> text; ++plies) {
            // The lookup comes before the move is made, so the position after a variation's last
            // move need not be in the book.
            const auto found = byKey.find(pos.hash);
            ASSERT_NE(found, byKey.end()) << line << " at " << text;
            const Move m = parseMove(pos, text);
            ASSERT_NE(m, NO_MOVE) << line << " at " << text;
            const auto& pairs = parsed.records[found->second].pairs;
            EXPECT_TRUE(std::any_of(pairs.begin(), pairs.end(), [&](auto p) { return p.first == m; }))
                << line << " at " << text;
            makeMove(pos, m);
        }
        for (int i = 0; i < plies; ++i) unmakeMove(pos);
    }
    EXPECT_GT(variations, 0);
}

TEST_F(TeamBook, IsWhatTheGeneratorWritesFromTheVariations) {
    // The generator is looked for beside the engine binary, and the test is skipped when it was
    // not built.
    const auto bookgen = std::filesystem::path(QUILLMOOR_BINARY).parent_path() / "bookgen";
    if (!std::filesystem::exists(bookgen)) GTEST_SKIP() << "bookgen not built";
    std::ostringstream command;
    command << '\'' << bookgen.string() << "' '" << LINES << "' generated.txt > /dev/null";
    ASSERT_EQ(std::system(command.str().c_str()), 0);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both books in full.
    EXPECT_TRUE(readBytes("generated.txt") == readBytes(TEXT_BOOK)) << "run bookgen again on book/lines.txt";
}

}  // namespace
