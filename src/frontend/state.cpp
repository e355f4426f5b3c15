#include "frontend/state.h"

#include <algorithm>

#include "eval/pawns.h"

namespace {

// The settings the searcher reads: its threads and the main context's parameters, which its
// helpers copy at each search.
void useSearchSettings(Searcher& searcher, const Settings& settings) {
    searcher.helpers.threads = settings[THREADS];
    searcher.main.params = {settings[R_NULL_MOVE], settings[EASY_MOVE_DELTA], settings[FAIL_LOW_THRESHOLD]};
}

}  // namespace

Engine::Engine(const Settings& read) : settings(read) {
    ponderEnabled = settings[PONDER] != 0;
    useSearchSettings(searcher, settings);
}

Move bookMoveFor(Engine& engine, const MoveList& rootMoves) {
    const Move move = probeBook(engine.book, engine.pos);
    return move != NO_MOVE && (rootMoves.count == 0 || listHolds(rootMoves, move)) ? move : NO_MOVE;
}

void changeSetting(Engine& engine, const Setting& setting, int value) {
    storeSetting(engine.settings, setting, value);
    useSearchSettings(engine.searcher, engine.settings);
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
