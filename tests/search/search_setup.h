// The engine's tables for the search tests: small transposition and pawn tables, built once.
#pragma once

#include <string>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/position.h"
#include "eval/eval.h"
#include "eval/pawns.h"
#include "frontend/state.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "notation/notation.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/ttable.h"
#include "support/position_snapshot.h"

inline void initSearchTables() {
    static bool done = false;
    if (!done) {
        buildTablesOnce();
        initEval();
        done = true;
    }
    if (pawnHashTable == nullptr) allocatePawnHash();
    if (TTable == nullptr || ttEntryCount != ttEntriesFor(1)) {
        hash_size = 1;
        ttAllocate();
    }
}

// A fresh search state on the given position: empty tables and history, no killers, no stop.
inline void setUpSearch(const std::string& fen) {
    initSearchTables();
    ASSERT_TRUE(setBoardFromFEN(fen)) << fen;
    clearHistory();
    ttClear();
    clearKillers();
    clearPawnHashKeys();
    stopSearch = false;
    searchInBackground = false;
    currentIteration = 0;
    nodeCount = 0;
}

// Plays moves given in coordinate notation.
inline void playMoves(const std::vector<std::string>& moves) {
    for (const std::string& text : moves) {
        const Move m = parseMove(text);
        ASSERT_NE(m, NO_MOVE) << text;
        makeMove(m);
    }
}
