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

bool isCastling(Move m) { return moveKind(m) == KING_CASTLE || moveKind(m) == QUEEN_CASTLE; }
int castlingSide(Move m) { return moveKind(m) == KING_CASTLE ? KING_SIDE : QUEEN_SIDE; }

// The side O-O or O-O-O names, also written with zeros; -1 for any other text.
int signedCastlingSide(std::string_view text) {
    if (text.starts_with("O-O-O") || text.starts_with("0-0-0")) return QUEEN_SIDE;
    if (text.starts_with("O-O") || text.starts_with("0-0")) return KING_SIDE;
    return -1;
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

std::string moveToString(Move m, const Position& game, CastlingNotation notation) {
    if (notation == CastlingNotation::KING_STEP || !isCastling(m)) return moveToString(m);
    const int side = castlingSide(m);
    if (notation == CastlingNotation::CASTLE_SIGNS) return side == KING_SIDE ? "O-O" : "O-O-O";
    const Castling& c = game.castling.castlings[movePiece(m) < 6 ? WHITE : BLACK][side];
    return squareName(c.kingFrom) + squareName(c.rookFrom);
}

Move parseMove(Position& pos, std::string_view text) { return parseMove(pos, text, CastlingNotation::KING_STEP); }

Move parseMove(Position& pos, std::string_view text, CastlingNotation notation) {
    const bool chess960 = notation != CastlingNotation::KING_STEP;
    const int signedSide = chess960 ? signedCastlingSide(text) : -1;
    Square from = -1, to = -1;
    if (signedSide < 0) {
        if (text.size() < 4) return NO_MOVE;
        from = squareFromText(text[0], text[1]);
        to = squareFromText(text[2], text[3]);
        if (from < 0 || to < 0) return NO_MOVE;
    }

    // A position where the side to move could take a king has no legal moves to name.
    std::vector<Move> moves;
    if (!generateMoveVector(pos, moves)) return NO_MOVE;
    // A Chess960 castling written as the king's step, taken when no other move is written so.
    Move kingStep = NO_MOVE;
    for (Move m : moves) {
        if (chess960 && isCastling(m)) {
            const Castling& c = pos.castling.castlings[pos.moving_side][castlingSide(m)];
            const bool named = signedSide == castlingSide(m) || (from == c.kingFrom && to == c.rookFrom);
            const bool stepped = moveFrom(m) == from && moveTo(m) == to;
            if ((named || (stepped && kingStep == NO_MOVE)) && isLegalMove(pos, m)) {
                if (named) return m;
                kingStep = m;
            }
            continue;
        }
        if (moveFrom(m) != from || moveTo(m) != to) continue;
        const char letter = promotionLetters[movePromotion(m)];
        const bool named = !isPromotion(m) || (text.size() == 5 && letter != ' ' && text[4] == letter);
        if (named && isLegalMove(pos, m)) return m;
    }
    return kingStep;
}
