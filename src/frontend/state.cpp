/*
 * Builds the engine from its settings and passes later changes on to the search, which works from
 * its own copies. Table sizes are first worked out from a memory budget, then applied in a
 * separate step; neither step writes to the settings.
 */
#include "frontend/state.h"

#include <algorithm>

#include "eval/pawns.h"

namespace {

// The settings the search reads, copied into its context and its helpers.
void useSearchSettings(SearchContext& search, const Settings& settings) {
    search.helpers->threads = settings[THREADS];
    search.R_null_move = settings[R_NULL_MOVE];
    search.techniques = settings[STRONG_SEARCH] != 0 ? strongTechniques() : SearchTechniques{};
    search.easy_move_delta = settings[EASY_MOVE_DELTA];
    search.fail_low_threshold = settings[FAIL_LOW_THRESHOLD];
    search.use_tabs_in_post = settings[USE_TABS_IN_POST] != 0;
}

}  // namespace

Engine::Engine(const Settings& read) : settings(read) {
    ponderEnabled = settings[PONDER] != 0;
    // Must come before useSearchSettings, which writes the thread count through this pointer.
    search.helpers = &helpers;
    useSearchSettings(search, settings);
}

void changeSetting(Engine& engine, const Setting& setting, int value) {
    storeSetting(engine.settings, setting, value);
    useSearchSettings(engine.search, engine.settings);
}

std::optional<TableSizes> tableSizesWithin(const Settings& settings, int megabytes) {
    if (megabytes < 2) return std::nullopt;
    // With a pawn setting of 8, 64 MB gives 8 for pawns and 56 for the transposition table; 2 MB
    // gives 1 and 1, as 2 / 8 rounds down to 0 and is raised.
    const int pawn = std::clamp(megabytes / 8, 1, settings[PAWN_HASH_SIZE]);
    return TableSizes{std::min(megabytes - pawn, MAX_HASH_SIZE), pawn};
}

bool resizeTables(Engine& engine, TableSizes sizes) {
    // Both new tables are made before either replaces its old one, so that a failure keeps both.
    const bool newTransposition = ttEntriesFor(sizes.transposition) != engine.tt.count;
    const bool newPawn = pawnEntriesFor(sizes.pawn) != engine.search.pawns.count;
    TranspositionTable transposition;
    PawnTable pawns;
    if (newTransposition && !ttTryAllocate(transposition, sizes.transposition)) return false;
    if (newPawn && !tryAllocatePawnHash(pawns, pawnEntriesFor(sizes.pawn))) return false;
    // Nothing can be refused from here on, so the two tables change together.
    if (newTransposition) engine.tt = std::move(transposition);
    if (newPawn) engine.search.pawns = std::move(pawns);
    return true;
}
