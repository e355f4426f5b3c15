#include "frontend/state.h"

#include <algorithm>

#include "eval/pawns.h"

namespace {

// The settings the search reads, copied into its context and its helpers.
void useSearchSettings(SearchContext& search, const Settings& settings) {
    search.helpers->threads = settings[THREADS];
    search.R_null_move = settings[R_NULL_MOVE];
    search.easy_move_delta = settings[EASY_MOVE_DELTA];
    search.fail_low_threshold = settings[FAIL_LOW_THRESHOLD];
}

}  // namespace

Engine::Engine(const Settings& read) : settings(read) {
    ponderEnabled = settings[PONDER] != 0;
    useSearchSettings(searcher.main, settings);
}

Move bookMoveFor(Engine& engine, const MoveList& rootMoves) {
    const Move move = probeBook(engine.book, engine.pos);
    return move != NO_MOVE && (rootMoves.count == 0 || listHolds(rootMoves, move)) ? move : NO_MOVE;
}

void changeSetting(Engine& engine, const Setting& setting, int value) {
    storeSetting(engine.settings, setting, value);
    useSearchSettings(engine.searcher.main, engine.settings);
}

std::optional<TableSizes> tableSizesWithin(const Settings& settings, int megabytes) {
    if (megabytes < 2) return std::nullopt;
    const int pawn = std::clamp(megabytes / 8, 1, settings[PAWN_HASH_SIZE]);
    return TableSizes{std::min(megabytes - pawn, MAX_HASH_SIZE), pawn};
}

bool resizeTables(Engine& engine, TableSizes sizes) {
    // Both new tables are made before either replaces its old one, so that a failure keeps both.
    const bool newTransposition = ttEntriesFor(sizes.transposition) != engine.searcher.tt.count;
    const bool newPawn = pawnEntriesFor(sizes.pawn) != engine.searcher.main.pawns.count;
    TranspositionTable transposition;
    PawnTable pawns;
    if (newTransposition && !ttTryAllocate(transposition, sizes.transposition)) return false;
    if (newPawn && !tryAllocatePawnHash(pawns, pawnEntriesFor(sizes.pawn))) return false;
    if (newTransposition) engine.searcher.tt = std::move(transposition);
    if (newPawn) engine.searcher.main.pawns = std::move(pawns);
    return true;
}
