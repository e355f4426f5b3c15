// Fresh engine records for in-process tests: every test gets its own engine, with a small
// transposition table and the default pawn table, and names for the parts it works on.
#pragma once

#include <gtest/gtest.h>

#include "frontend/protocol.h"
#include "frontend/state.h"
#include "search/searcher.h"

class EngineRecords : public ::testing::Test {
protected:
    EngineRecords() {
        initProcessTables();
        ttAllocate(tt, 1);
        allocatePawnHash(ctx.pawns, static_cast<std::uint32_t>(Settings{}[PAWN_HASH_SIZE]) * PAWN_ENTRIES_PER_MEGABYTE);
    }
    ~EngineRecords() override { searchStop(engine.searcher); }

    Engine engine{Settings{}};
    Position& pos = engine.pos;
    TranspositionTable& tt = engine.searcher.tt;
    SearchContext& ctx = engine.searcher.main;
    Clocks& clocks = engine.clocks;
    Book& book = engine.book;
};
