// setBoardFromFEN on arbitrary text; an accepted position then goes through move generation,
// perft 2, the end-of-game test, the evaluation and the notation. None of them may change the
// position, and a position that passed the consistency check still passes it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "board/fen.h"
#include "board/position.h"
#include "eval/eval.h"
#include "movegen/attacks.h"
#include "movegen/generate.h"
#include "movegen/legal.h"
#include "search/search.h"
#include "support.h"
#include "support/position_snapshot.h"

namespace {

void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (initFuzzEngine(), true);
    (void)ready;
    Position pos;
    setInitialPosition(pos);
    if (!setBoardFromFEN(pos, asText(data, size))) return 0;
    // The reader builds what the text says; an inconsistent position is reported, not refused.
    const bool consistent = checkConsistency(pos);
    const PositionSnapshot before = PositionSnapshot::take(pos);

    MoveList pseudoLegal, legal, captures;
    generateMoves(pos, pseudoLegal);
    generateCaptures(pos, captures);
    legalMoves(pos, legal);
    require(legal.count <= pseudoLegal.count, "more legal moves than pseudo-legal ones");
    perft(pos, 2);
    require(moverInCheck(pos) || perft(pos, 1) == legal.count, "perft 1 differs from the legal move count");
    gameEnded(pos);
    evaluate(pos, fuzzPawnTable(), FULL_WINDOW_LOW, INFINITE_SCORE, ALL_ONES, ALL_ONES);
    if (consistent) requireLegalMovesReadBack(pos);
    require(PositionSnapshot::take(pos) == before, "the position changed");
    requireSoundPosition(pos);
    return 0;
}
