// Fresh engine records for in-process tests: every test gets its own engine, with a small
// transposition table and the default pawn table, and names for the parts it works on.
#pragma once

#include <gtest/gtest.h>

#include "frontend/xboard/protocol.h"
#include "frontend/engine.h"
#include "frontend/xboard/session.h"
#include "search/searcher.h"

class EngineRecords : public ::testing::Test {
protected:
    EngineRecords() {
        buildProcessTables();
        ttAllocate(tt, 1);
        allocatePawnHash(ctx.pawns, static_cast<std::uint32_t>(Settings{}[PAWN_HASH_SIZE]) * PAWN_ENTRIES_PER_MEGABYTE);
    }
    ~EngineRecords() override { searchStop(engine.searcher); }

    Engine engine{Settings{}};
    Xboard xboard{engine};  // the xboard session on it, for tests of the engine's own move
    Position& pos = engine.game.pos;
    TranspositionTable& tt = engine.searcher.tt;
    SearchContext& ctx = engine.searcher.main;
    Clocks& clocks = engine.game.clocks;
    Book& book = engine.book;
};
