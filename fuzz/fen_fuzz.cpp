// setBoardFromFEN on arbitrary text, read once as orthodox chess and once as Chess960; an
// accepted position then goes through move generation, perft 2, the end-of-game test, the
// evaluation and the notation. None of them may change the position, and a position that passed
// the consistency check still passes it. A Chess960 position written as FEN reads back as itself,
// castlings included, and its moves read back in both Chess960 notations.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "board/castling.h"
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

void requireFenReadsBack(const Position& pos) {
    Position again;
    again.chess960 = true;
    require(setBoardFromFEN(again, positionToFen(pos)), "the position's own FEN is refused");
    require(PositionSnapshot::take(again) == PositionSnapshot::take(pos), "the position's own FEN reads as another");
    // Rights not given keep whatever squares; only those given must name the same rooks.
    for (int colour : {WHITE, BLACK})
        for (int side : {KING_SIDE, QUEEN_SIDE}) {
            if (!(pos.castle_flags & castlingRight(colour, side))) continue;
            require(again.castling.castlings[colour][side].rookFrom == pos.castling.castlings[colour][side].rookFrom,
                    "the position's own FEN names other castling rooks");
        }
}

void checkPosition(const std::string_view text, bool chess960) {
    Position pos;
    pos.chess960 = chess960;
    setInitialPosition(pos);
    if (!setBoardFromFEN(pos, text)) return;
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
    if (consistent && !chess960) requireLegalMovesReadBack(pos);
    if (consistent && chess960) {
        for (const CastlingNotation notation : {CastlingNotation::CASTLE_SIGNS, CastlingNotation::KING_TAKES_ROOK})
            requireLegalMovesReadBack(pos, notation);
        requireFenReadsBack(pos);
    }
    require(PositionSnapshot::take(pos) == before, "the position changed");
    requireSoundPosition(pos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (initFuzzEngine(), true);
    (void)ready;
    for (const bool chess960 : {false, true}) checkPosition(asText(data, size), chess960);
    return 0;
}
