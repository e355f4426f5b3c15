// The game both protocols play: the position with the start of this game's history, the clocks
// and the time control, where the game started, and the rules that end a game.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "board/position.h"
#include "search/clock.h"

// Where a game starts: the full-move number, the side to move and the castlings of its first
// position. The history holds no move numbers and no castling squares, so a move taken back
// across a set-up is numbered, and castles, as in the game it belongs to.
struct GameStart {
    int fullmoves = 1;
    int side = WHITE;
    CastlingSetup castling;
};

struct Game {
    Position pos;                          // background searches run on it
    Clocks clocks;
    std::optional<TimeControl> control;    // the last one set by the interface, restored by new games
    // History entries pushed before the current position was set up: they belong to no
    // position of this game.
    std::size_t historyStart = 0;
    GameStart currentStart, endedStart;    // the ended game's history starts at entry 0
    int movesOutOfBook = 0;                // engine moves searched without a book move this game
};

// The position on the board was just set up: a game starts from it, and the history of games
// before the one just ended is forgotten.
void markGameStart(Game& game);
// unmakeMove, keeping the restored position whole when it comes from before the set-up.
void takeBackMove(Game& game);
void setDefaultClocks(Game& game);          // both clocks at 5 seconds per move
void setFixedClocks(Game& game, int seconds);  // both clocks at that many seconds per move

// The draws the rules give: the current position on the board for the third time in this game,
// or more than 100 plies without a capture or a pawn move (repetition is tested first).
enum class DrawRule { NONE, REPETITION, FIFTY_MOVES };
DrawRule drawByRule(const Game& game);
// Neither side can mate: bare kings, or a bare king against a lone minor piece.
bool insufficientMaterial(const Position& pos);
// Occurrences of the current key among the positions 1 to num_halfmoves + 1 plies back, as far
// as the given number of history keys reaches; counting stops at the limit.
int earlierOccurrences(const Position& pos, int limit, std::size_t keys);

// Moves as a protocol writes and reads them: castling as the king's step in orthodox chess; in
// a Chess960 game as O-O and O-O-O under xboard, as the king taking its own rook under UCI.
enum class Protocol { XBOARD, UCI };
std::string moveText(Move m, const Position& game, Protocol protocol);
Move readMove(Position& pos, std::string_view text, Protocol protocol);
