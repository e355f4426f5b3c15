// Module misc: the engine's turn, the game-end rules and their result lines.
#pragma once

void engineMove();            // thinks, then announces and plays its move, and tests the game end
bool drawTest();              // repetition or fifty-move draw, announced; true then
void announceResult();        // the mate or stalemate line; only when the game has ended
bool insufficientMaterial();  // neither side can mate, announced; true then
// After the opponent's move: the material test, the engine's move, then pondering until the
// next input line, which is handed back to the dispatch.
void replyToOpponentMove();
