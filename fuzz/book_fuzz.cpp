// loadBook and probeBook on arbitrary "book.bin" contents. From the starting position the
// engine plays book moves as long as the book gives one (as its own moves would come from it);
// every move given must be legal where it is given.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "board/makemove.h"
#include "board/position.h"
#include "book/book.h"
#include "movegen/legal.h"
#include "notation/notation.h"
#include "support.h"

namespace {

constexpr int PLIES = 40;

bool isLegal(Position& pos, Move m) { return findLegalMove(pos, m) != NO_MOVE; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (initFuzzEngine(), true);
    (void)ready;
    Position pos;
    writeWorkFile("book.bin", asText(data, size));
    Book book;
    loadBook(book, bookFileName);
    std::srand(1);  // the same choices for the same input

    setInitialPosition(pos);
    int played = 0;
    while (played < PLIES) {
        const Move m = probeBook(book, pos);
        if (m == NO_MOVE) break;
        if (!isLegal(pos, m)) {
            std::fprintf(stderr, "the book gave a move that is not legal: %s (0x%x)\n", moveToString(m).c_str(), m);
            std::abort();
        }
        makeMove(pos, m);
        ++played;
    }
    while (played-- > 0) unmakeMove(pos);
    requireSoundPosition(pos);
    return 0;
}
