// parseMove on arbitrary text in arbitrary positions. The input's first line is a position
// (the starting position when the engine does not accept it as a FEN); every further line is
// a move text. A move the text names must be one of the legal moves; every other named move is
// played on, and taking all of them back must restore the position exactly.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/position.h"
#include "movegen/legal.h"
#include "notation/notation.h"
#include "support.h"
#include "support/position_snapshot.h"

namespace {

bool isLegal(Position& pos, Move m) { return findLegalMove(pos, m) != NO_MOVE; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (initFuzzEngine(), true);
    (void)ready;
    Position pos;
    const std::vector<std::string_view> lines = splitLines(asText(data, size));
    setInitialPosition(pos);
    if (!lines.empty()) setBoardFromFEN(pos, lines[0]);
    const bool consistent = checkConsistency(pos);
    const PositionSnapshot before = PositionSnapshot::take(pos);
    if (consistent) requireLegalMovesReadBack(pos);

    int played = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const Move m = parseMove(pos, lines[i]);
        if (m == NO_MOVE) continue;
        if (!isLegal(pos, m)) {
            std::fprintf(stderr, "parseMove named a move that is not legal: %s\n", moveToString(m).c_str());
            std::abort();
        }
        makeMove(pos, m);
        requireSoundPosition(pos);
        if (i % 2 == 0)
            unmakeMove(pos);
        else
            ++played;
    }
    while (played-- > 0) unmakeMove(pos);
    if (!(PositionSnapshot::take(pos) == before)) {
        std::fprintf(stderr, "taking back the moves did not restore the position\n");
        std::abort();
    }
    return 0;
}
