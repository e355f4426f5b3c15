// Module misc: the engine's turn, the game-end rules and their result lines.
#pragma once

#include "board/move.h"
#include "frontend/state.h"

// The engine's move: from the book, the one legal move, or the search (then the resignation count).
Move chooseMove(Engine& engine);
void engineMove(Engine& engine);            // thinks, then announces and plays its move, and tests the game end
bool drawTest(Engine& engine);              // repetition or fifty-move draw, announced; true then
void announceResult(Engine& engine);        // the mate or stalemate line; only when the game has ended
bool insufficientMaterial(Engine& engine);  // neither side can mate, announced; true then
// After the opponent's move: the material test, the engine's move, then pondering until the
// next input line, which is handed back to the dispatch (engine.restartLine).
void replyToOpponentMove(Engine& engine);
