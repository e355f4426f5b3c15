#include "notation/notation.h"

#include <vector>

#include "board/assertion.h"
#include "board/position.h"
#include "movegen/generate.h"
#include "movegen/legal.h"

namespace {

// Promotion letters by promotion field; a blank marks a field that names no piece.
constexpr char promotionLetters[8] = {' ', 'q', 'b', 'n', 'r', ' ', ' ', ' '};

// The square a file letter and a rank digit name, or -1.
Square squareFromText(char file, char rank) {
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return -1;
    return makeSquare(file - 'a', rank - '1');
}

}  // namespace

std::string moveToString(Move m) {
    if (m == NO_MOVE || m == NULL_MOVE_TEXT) return "null";
    std::string text = squareName(moveFrom(m)) + squareName(moveTo(m));
    if (isPromotion(m)) {
        const char letter = promotionLetters[movePromotion(m)];
        engineAssert(letter != ' ', "false", "move", __LINE__);
        text += letter;
    }
    return text;
}

Move parseMove(Position& pos, std::string_view text) {
    if (text.size() < 4) return NO_MOVE;
    const Square from = squareFromText(text[0], text[1]);
    const Square to = squareFromText(text[2], text[3]);
    if (from < 0 || to < 0) return NO_MOVE;

    // A position where the side to move could take a king has no legal moves to name.
    std::vector<Move> moves;
    if (!generateMoveVector(pos, moves)) return NO_MOVE;
    for (Move m : moves) {
        if (moveFrom(m) != from || moveTo(m) != to) continue;
        const char letter = promotionLetters[movePromotion(m)];
        const bool named = !isPromotion(m) || (text.size() == 5 && letter != ' ' && text[4] == letter);
        if (named && isLegalMove(pos, m)) return m;
    }
    return NO_MOVE;
}
