/*
 * Tests loading book.bin and choosing a move from it. Each test writes the file byte by byte in
 * its own directory, loads it into book while capturing the console output, and probes with the
 * position in pos. The choice is random through rand(), so tests check both the move and how many
 * values a probe used up: none when the position is not in the book, five when it is. The last
 * test feeds files whose length and entry count disagree.
 */
#include <algorithm>
#include <cstdlib>

#include "book/book_fixture.h"
#include "board/fen.h"
#include "board/move.h"
#include "notation/notation.h"

namespace {

constexpr std::uint64_t INITIAL_KEY = 10806660456262643962ULL;
// The low six bits are the from square, the next six the to square, then the piece code: 0x570C
// gives 12 (e2), 28 (e4) and 5, a white pawn.
constexpr Move E2E4 = 0x570C;
constexpr Move G1F3 = 0x3546;   // from 6, to 21, white knight

class BookLookup : public BookDirTest {
protected:
    // Returns what loadBook printed, which is empty for a file in good order.
    std::string load(const std::string& bytes) {
        writeFile("book.bin", bytes);
        testing::internal::CaptureStdout();
        loadBook(book, bookFileName);
        return testing::internal::GetCapturedStdout();
    }
    // The value rand() gives after a probe, against the one after n plain draws from the same seed.
    int randAfterProbe(unsigned seed) {
        std::srand(seed);
        probeBook(book, pos);
        return std::rand();
    }
    int randAfterDraws(unsigned seed, int draws) {
        std::srand(seed);
        for (int i = 0; i < draws; ++i) std::rand();
        return std::rand();
    }
};

TEST_F(BookLookup, MissingFileWarnsAndDisablesTheBook) {
    testing::internal::CaptureStdout();
    loadBook(book, bookFileName);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING: cannot open book.bin. Running without a book.\n");
    EXPECT_FALSE(book.bookEnabled);
    EXPECT_EQ(probeBook(book, pos), NO_MOVE);
}

TEST_F(BookLookup, CountOnlyFileGivesNoMoveAndDrawsNothing) {
    // Eight zero bytes are a complete book without records, so it loads silently and stays
    // enabled, unlike a missing file.
    EXPECT_EQ(load(littleEndian(0, 8)), "");
    EXPECT_TRUE(book.bookEnabled);
    EXPECT_TRUE(book.entries.empty());
    EXPECT_EQ(probeBook(book, pos), NO_MOVE);
    EXPECT_EQ(randAfterProbe(99), randAfterDraws(99, 0));
}

TEST_F(BookLookup, UnknownPositionDrawsNothing) {
    // The key differs from the position's in one bit, so a search that settled for the nearest key
    // would show up here.
    load(bookBytes(1, {{INITIAL_KEY ^ 1, {{E2E4, 1}}}}));
    EXPECT_EQ(probeBook(book, pos), NO_MOVE);
    EXPECT_EQ(randAfterProbe(5), randAfterDraws(5, 0));
}

TEST_F(BookLookup, WeightedChoiceFollowsTheWeightsAndDrawsFiveValues) {
    load(bookBytes(1, {{INITIAL_KEY, {{E2E4, 3}, {G1F3, 1}}}}));
    std::srand(20240601);
    int e2e4 = 0, g1f3 = 0, other = 0;
    for (int i = 0; i < 8000; ++i) {
        const Move m = probeBook(book, pos);
        (m == E2E4 ? e2e4 : m == G1F3 ? g1f3 : other)++;
    }
    EXPECT_EQ(other, 0);
    // One weight in four gives 8000 / 4 = 2000 with a standard deviation near 39, so limits 300
    // away leave chance almost no room to fail the test.
    EXPECT_GT(g1f3, 1700);   // expected 2000
    EXPECT_LT(g1f3, 2300);
    EXPECT_EQ(randAfterProbe(77), randAfterDraws(77, 5));
}

TEST_F(BookLookup, WeightsAreSummedBeyondThirtyTwoBits) {
    // The true sum is 8589934590. Cut to 32 bits it would be 4294967294, less than the first
    // weight alone, and a pick by running total would not reach the second move.
    load(bookBytes(1, {{INITIAL_KEY, {{E2E4, 0xFFFFFFFF}, {G1F3, 0xFFFFFFFF}}}}));
    std::srand(3);
    int e2e4 = 0, g1f3 = 0;
    for (int i = 0; i < 400; ++i) {
        const Move m = probeBook(book, pos);
        ASSERT_TRUE(m == E2E4 || m == G1F3) << m;
        (m == E2E4 ? e2e4 : g1f3)++;
    }
    EXPECT_GT(e2e4, 100);
    EXPECT_GT(g1f3, 100);
}

// Entries that hold nothing to play: no book move, but the five draws are still made.
TEST_F(BookLookup, EntriesWithNothingToPlayGiveNoMove) {
    const struct {
        const char* name;
        BookRecord record;
    } cases[] = {
        {"only move 0", {INITIAL_KEY, {{0, 5}}}},
        {"weights add up to 0", {INITIAL_KEY, {{E2E4, 0}, {G1F3, 0}}}},
        {"no moves", {INITIAL_KEY, {}}},
        {"not legal here (a black move)", {INITIAL_KEY, {{0xB934, 4}}}},   // e7e5
        {"garbage", {INITIAL_KEY, {{0xDEADBEEF, 4}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the list so that the case sees its own record and nothing from the one before.
        book.entries.clear();
        load(bookBytes(1, {c.record}));
        EXPECT_EQ(probeBook(book, pos), NO_MOVE);
        EXPECT_EQ(randAfterProbe(11), randAfterDraws(11, 5));
    }
}

TEST_F(BookLookup, EmptyEntryIsSkippedForTheNextOneWithItsKey) {
    // The five draws cover the whole probe, not each entry tried, so passing over the empty record
    // costs none extra.
    load(bookBytes(2, {{INITIAL_KEY, {}}, {INITIAL_KEY, {{G1F3, 2}}}}));
    EXPECT_EQ(probeBook(book, pos), G1F3);
    EXPECT_EQ(randAfterProbe(8), randAfterDraws(8, 5));
}

TEST_F(BookLookup, DuplicateKeysUseOneOfTheEntries) {
    load(bookBytes(2, {{INITIAL_KEY, {{E2E4, 1}}}, {INITIAL_KEY, {{G1F3, 1}}}}));
    for (int i = 0; i < 20; ++i) {
        const Move m = probeBook(book, pos);
        EXPECT_TRUE(m == E2E4 || m == G1F3) << m;
    }
}

TEST_F(BookLookup, StoredOrderKeyBitsNameTheSameMove) {
    // The stored move carries extra bits on top, yet the probe must return the plain move.
    load(bookBytes(1, {{INITIAL_KEY, {{withOrderKey(E2E4, 0xA5), 1}}}}));
    EXPECT_EQ(probeBook(book, pos), E2E4);
}

TEST_F(BookLookup, RecordsInAnyFileOrderAreFound) {
    ASSERT_TRUE(setBoardFromFEN(pos, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"));
    const std::uint64_t afterE4 = pos.hash;
    const Move c7c5 = parseMove(pos, "c7c5");
    ASSERT_NE(c7c5, NO_MOVE);
    std::vector<BookRecord> records = {{~0ULL, {{E2E4, 1}}}, {afterE4, {{c7c5, 1}}}, {INITIAL_KEY, {{G1F3, 1}}}, {1, {{E2E4, 1}}}};
    // Puts the larger of the two real keys first. With ~0 at the front and 1 at the end the file
    // then runs in descending order, so lookup cannot depend on ascending records.
    if (afterE4 < INITIAL_KEY) std::swap(records[1], records[2]);   // keys in descending file order
    load(bookBytes(records.size(), records));
    EXPECT_EQ(probeBook(book, pos), c7c5);
    setInitialPosition(pos);
    EXPECT_EQ(probeBook(book, pos), G1F3);
}

// A file that disagrees with its entry count: the whole records it holds, one warning line.
TEST_F(BookLookup, FileDisagreeingWithItsCountLoadsItsWholeRecords) {
    // This 17-byte record comes first in each case that loads anything, which is why g1f3 can be
    // expected below. The other takes 25 bytes, and cutting 3 of them damages its last weight.
    const std::string one = recordBytes({INITIAL_KEY, {{G1F3, 1}}});
    const std::string two = recordBytes({INITIAL_KEY ^ 7, {{E2E4, 1}, {G1F3, 2}}});
    const struct {
        const char* name;
        std::string bytes;
        std::size_t records;
        bool warns;
    } cases[] = {
        {"exact", littleEndian(2, 8) + one + two, 2, false},
        {"count says more", littleEndian(3, 8) + one + two, 2, true},
        {"last record cut in its moves", littleEndian(2, 8) + one + two.substr(0, two.size() - 3), 1, true},
        {"last record cut in its key", littleEndian(2, 8) + one + two.substr(0, 5), 1, true},
        {"huge count", littleEndian(~0ULL, 8) + one, 1, true},
        {"count says less", littleEndian(1, 8) + one + two, 1, true},
        {"trailing bytes", littleEndian(2, 8) + one + two + "xyz", 2, true},
        {"shorter than a count", std::string("\x01\x00\x00", 3), 0, true},
        {"empty file", "", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        book.entries.clear();
        const std::string out = load(c.bytes);
        EXPECT_EQ(book.entries.size(), c.records);
        if (c.warns) {
            // rfind with position 0 tests whether the output starts with this text.
            EXPECT_EQ(out.rfind("WARNING: book.bin", 0), 0u) << out;
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        } else {
            EXPECT_EQ(out, "");
        }
        // Even a file that yields no records leaves the book enabled; it just has nothing to
        // offer.
        EXPECT_TRUE(book.bookEnabled);
        setInitialPosition(pos);
        if (c.records) {
            EXPECT_EQ(probeBook(book, pos), G1F3);
        }
    }
}

}  // namespace
