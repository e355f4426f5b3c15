#include "frontend/game.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "board/makemove.h"
#include "board/random.h"
#include "notation/notation.h"

void markGameStart(Game& game) {
    // Only the game just ended stays reachable (an "undo" that crossed a "new" takes back its
    // last move); older games would make the stacks grow through days of play.
    forgetOldestHistory(game.pos, game.historyStart);
    game.historyStart = game.pos.hash_stack.size();
    game.endedStart = game.currentStart;
    game.currentStart = {game.pos.num_fullmoves, game.pos.moving_side, game.pos.castling};
}

void takeBackMove(Game& game) {
    Position& pos = game.pos;
    if (pos.hash_stack.size() == 0) return;
    unmakeMove(pos);
    const bool intoEndedGame = pos.hash_stack.size() < game.historyStart;
    game.historyStart = std::min(game.historyStart, pos.hash_stack.size());
    // The castling rights restored are to the ended game's rooks, and its squares are in its key.
    if (intoEndedGame) pos.castling = game.endedStart.castling;
    // The saved copies are of the position before the move, whose side to move is the mover's;
    // only across a set-up that put the other side to move does flipping the side miss it, and
    // then the restored key no longer matches.
    if (computeHash(pos) != pos.hash) pos.moving_side ^= 1;
    if (intoEndedGame) {
        // Plies since the ended game's start, counted by its history entries.
        const long long plies = static_cast<long long>(pos.hash_stack.size());
        const GameStart& start = game.endedStart;
        pos.num_fullmoves = static_cast<int>(start.fullmoves + (plies + (start.side == BLACK)) / 2);
        // This position now starts the current game: later set-ups end the game from here.
        game.currentStart = {pos.num_fullmoves, pos.moving_side, pos.castling};
    }
}

void setFixedClocks(Game& game, int seconds) { setClocks(game.clocks, {FIXED_PER_MOVE, 0, seconds, double(seconds)}); }

void setDefaultClocks(Game& game) { setFixedClocks(game, 5); }

int earlierOccurrences(const Position& pos, int limit, std::size_t keys) {
    return keyOccurrences(pos, reversibleWindow(pos, keys), limit);
}

DrawRule drawByRule(const Game& game) {
    // Only this game's positions count: keys from before its set-up are another game's.
    const std::size_t keys = game.pos.hash_stack.size();
    const std::size_t keysOfThisGame = keys - std::min(game.historyStart, keys);
    if (earlierOccurrences(game.pos, 2, keysOfThisGame) == 2) return DrawRule::REPETITION;
    if (game.pos.num_halfmoves > 100) return DrawRule::FIFTY_MOVES;
    return DrawRule::NONE;
}

namespace {

CastlingNotation castlingNotation(const Position& pos, Protocol protocol) {
    if (!pos.chess960) return CastlingNotation::KING_STEP;
    return protocol == Protocol::UCI ? CastlingNotation::KING_TAKES_ROOK : CastlingNotation::CASTLE_SIGNS;
}

// A lone minor piece cannot mate a bare king. Two knights can (with the defender's help), so
// the position is not dead and the interface would score a claim there as a false one.
bool onlyHarmlessMinors(const std::array<int, 12>& count, int offset) {
    const int bishops = count[offset + BISHOP], knights = count[offset + KNIGHT];
    return count[offset + QUEEN] == 0 && count[offset + ROOK] == 0 && count[offset + PAWN] == 0 &&
           bishops + knights == 1;
}

bool bare(const std::array<int, 12>& count, int offset) {
    return count[offset + QUEEN] + count[offset + BISHOP] + count[offset + KNIGHT] + count[offset + ROOK] +
               count[offset + PAWN] == 0;
}

}  // namespace

bool insufficientMaterial(const Position& pos) {
    std::array<int, 12> count{};
    for (const std::uint8_t piece : pos.mb)
        if (piece < 12) ++count[piece];
    const int white = 0, black = 6;
    return (bare(count, white) && bare(count, black)) || (bare(count, white) && onlyHarmlessMinors(count, black)) ||
           (bare(count, black) && onlyHarmlessMinors(count, white));
}

std::string moveText(Move m, const Position& game, Protocol protocol) {
    return moveToString(m, game, castlingNotation(game, protocol));
}

Move readMove(Position& pos, std::string_view text, Protocol protocol) {
    return parseMove(pos, text, castlingNotation(pos, protocol));
}
