#include "frontend/engine.h"

#include <algorithm>

#include "board/fen.h"
#include "eval/eval.h"
#include "eval/pawns.h"
#include "frontend/files.h"
#include "movegen/attacks.h"

namespace {

// The settings the searcher reads: its threads and the main context's parameters, which its
// helpers copy at each search.
void useSearchSettings(Searcher& searcher, const Settings& settings) {
    searcher.helpers.threads = settings[THREADS];
    searcher.main.params = {settings[R_NULL_MOVE], settings[EASY_MOVE_DELTA], settings[FAIL_LOW_THRESHOLD]};
    searcher.strength.elo = settings[LIMIT_STRENGTH] ? settings[ELO] : FULL_STRENGTH;
}

}  // namespace

Engine::Engine(const Settings& read) : settings(read) { useSearchSettings(searcher, settings); }

void buildProcessTables() {
    static const bool built = (initTables(), initEval(), true);
    (void)built;
}

void allocateEngineTables(Engine& engine) {
    buildProcessTables();
    ttAllocate(engine.searcher.tt, engine.settings[HASH_SIZE]);
    loadBook(engine.book, findBookFile(currentFilePlaces(), bookFileName));
    allocatePawnHash(engine.searcher.main.pawns, pawnEntriesFor(engine.settings[PAWN_HASH_SIZE]));
}

void setUpEngine(Engine& engine) {
    allocateEngineTables(engine);
    engine.initPending = false;
    newGame(engine);
    setDefaultClocks(engine.game);
}

void newGame(Engine& engine) {
    Game& game = engine.game;
    setInitialPosition(game.pos);
    markGameStart(game);
    ttClear(engine.searcher.tt);
    clearPawnHashKeys(engine.searcher.main.pawns);
    if (game.control) setClocks(game.clocks, *game.control);
    checkConsistency(game.pos);
    game.movesOutOfBook = 0;
}

Move bookMoveFor(Engine& engine, const MoveList& rootMoves) {
    const Move move = probeBook(engine.book, engine.game.pos);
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
