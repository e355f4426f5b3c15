// Search set-ups on an engine's records.
#pragma once

#include <string>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/position.h"
#include "eval/eval.h"
#include "eval/pawns.h"
#include "frontend/engine.h"
#include "support/engine_records.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "notation/notation.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/ttable.h"
#include "support/position_snapshot.h"

// A fresh search state on the given position: empty tables and history, no killers, no stop.
inline void setUpSearch(Engine& engine, const std::string& fen) {
    Position& pos = engine.game.pos;
    SearchContext& ctx = engine.searcher.main;
    ASSERT_TRUE(setBoardFromFEN(pos, fen)) << fen;
    clearHistory(pos);
    ttClear(engine.searcher.tt);
    clearKillers(ctx.killerMoves);
    clearPawnHashKeys(ctx.pawns);
    ctx.stopSearch = false;
    ctx.searchInBackground = false;
    ctx.currentIteration = 0;
    ctx.nodeCount = 0;
}

// Plays moves given in coordinate notation.
inline void playMoves(Position& pos, const std::vector<std::string>& moves) {
    for (const std::string& text : moves) {
        const Move m = parseMove(pos, text);
        ASSERT_NE(m, NO_MOVE) << text;
        makeMove(pos, m);
    }
}
