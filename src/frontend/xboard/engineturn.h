// Module misc: the engine's own turn under xboard and the result lines that end a game.
#pragma once

#include "board/move.h"
#include "frontend/xboard/session.h"

// The engine's move: from the book, the one legal move, or the search (then the resignation count).
Move chooseMove(Xboard& xb);
void engineMove(Xboard& xb);            // thinks, then announces and plays its move, and tests the game end
bool drawTest(Xboard& xb);              // repetition or fifty-move draw, announced; true then
void announceResult(Xboard& xb);        // the mate or stalemate line; only when the game has ended
bool announceInsufficientMaterial(Xboard& xb);  // neither side can mate, announced; true then
// After the opponent's move: the material test and the engine's move; pondering is then due
// (xb.ponderDue) where it is enabled and the game goes on.
void replyToOpponentMove(Xboard& xb);
