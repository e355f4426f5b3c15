/*
 * Builds and maintains the state that a game and its searches share: settings, hash tables,
 * threads, book and clocks. Construction only applies the settings and makes the threads;
 * setUpEngine then allocates the tables, loads the book and starts the first game. Later changes
 * go through changeSetting, which passes the settings on to the searcher and, for a new thread
 * count, divides the table memory again.
 */
#include "frontend/engine.h"

#include <algorithm>

#include "board/fen.h"
#include "eval/eval.h"
#include "eval/pawns.h"
#include "frontend/files.h"
#include "movegen/attacks.h"
#include "search/strength.h"

namespace {

// The main context's parameters, which the helpers copy at each search.
void useSearchSettings(Searcher& searcher, const Settings& settings) {
    // With LIMIT_STRENGTH at 0 the ELO setting has no effect: its row is not looked up, and the
    // searcher gets FULL_STRENGTH even if ELO holds 1500.
    const bool limited = settings[LIMIT_STRENGTH] != 0;
    // a level's row may search as the stronger configuration does
    const bool stronger = settings[STRONG_SEARCH] != 0 || (limited && weakeningFor(settings[ELO]).stronger);
    searcher.main.params = {settings[R_NULL_MOVE], settings[EASY_MOVE_DELTA], settings[FAIL_LOW_THRESHOLD],
                             stronger ? strongTechniques() : SearchTechniques{}};
    searcher.strength.elo = limited ? settings[ELO] : FULL_STRENGTH;
}

// The threads the settings give, made at once; where "memory" set the whole, the tables are
// sized again to keep within it.
void useThreads(Engine& engine) {
    if (engine.memory) {
        const std::optional<TableSizes> sizes = tableSizesWithin(engine.settings, *engine.memory);
        // resizeTables sets the threads itself, so success ends here. Without a memory limit, or
        // when the sizes cannot be had, only the thread count changes below.
        if (sizes && resizeTables(engine, *sizes)) return;
    }
    setSearchThreads(engine.searcher, engine.settings[THREADS]);
}

}  // namespace

Engine::Engine(const Settings& read) : settings(read) {
    useSearchSettings(searcher, settings);
    setSearchThreads(searcher, settings[THREADS]);
}

void buildProcessTables() {
    // A static local is initialised once per process, even with several engines or threads
    // calling; the comma expression runs both builders in order and yields true.
    static const bool built = (initTables(), initEval(), true);
    (void)built;
}

void engineInit(Engine& engine) {
    buildProcessTables();
    ttAllocate(engine.searcher.tt, engine.settings[HASH_SIZE]);
    loadBook(engine.book, findBookFile(currentFilePlaces(), bookFileName));
    allocatePawnHash(engine.searcher.main.pawns, pawnEntriesFor(engine.settings[PAWN_HASH_SIZE]));
    setSearchThreads(engine.searcher, engine.settings[THREADS]);  // each with a pawn table of that size
}

void setUpEngine(Engine& engine) {
    engineInit(engine);
    engine.initPending = false;
    // Needs the tables engineInit allocated, since a new game clears them. The default clocks come
    // last and so have the final word.
    newGame(engine);
    setDefaultClocks(engine.game);
}

void newGame(Engine& engine) {
    Game& game = engine.game;
    setInitialPosition(game.pos);
    markGameStart(game);
    ttClear(engine.searcher.tt);
    clearPawnHashKeys(engine.searcher.main.pawns);
    // Until a time control has been given, the clocks stay as they are.
    if (game.control) setClocks(game.clocks, *game.control);
    checkConsistency(game.pos);
    game.movesOutOfBook = 0;
}

Move bookMoveFor(Engine& engine, const MoveList& rootMoves) {
    const Move move = probeBook(engine.book, engine.game.pos);
    // An empty root list allows any book move; otherwise a book move outside the list becomes
    // NO_MOVE, which chooseMove answers by searching.
    return move != NO_MOVE && (rootMoves.count == 0 || listHolds(rootMoves, move)) ? move : NO_MOVE;
}

void changeSetting(Engine& engine, const Setting& setting, int value) {
    storeSetting(engine.settings, setting, value);
    useSearchSettings(engine.searcher, engine.settings);
    if (settingId(setting) == THREADS) useThreads(engine);
}

std::optional<TableSizes> tableSizesWithin(const Settings& settings, int megabytes) {
    if (megabytes < 2) return std::nullopt;
    // With 64 MB, a pawn size of 4 and 2 threads, the eighth is 8 and the cap 4 * 2 = 8, leaving
    // 56 for transpositions; one thread caps it at 4 and leaves 60. At 2 MB the eighth rounds to 0
    // and is raised to 1. The cap must be at least 1, as std::clamp requires.
    const int pawn = std::clamp(megabytes / 8, 1, settings[PAWN_HASH_SIZE] * settings[THREADS]);
    return TableSizes{std::min(megabytes - pawn, MAX_HASH_SIZE), pawn};
}

std::uint32_t pawnEntriesOfEachThread(TableSizes sizes, int threads) {
    // Multiplied in 64 bits before dividing, so the product cannot wrap and rounding happens only
    // once, downwards.
    const std::uint64_t all = std::uint64_t{pawnEntriesFor(1)} * static_cast<std::uint64_t>(sizes.pawn);
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(1, all / static_cast<std::uint64_t>(std::max(1, threads))));
}

bool resizeTables(Engine& engine, TableSizes sizes) {
    // Both new tables are made before either replaces its old one, so that a failure keeps both.
    const bool newTransposition = ttEntriesFor(sizes.transposition) != engine.searcher.tt.count;
    const std::uint32_t pawnEntries = pawnEntriesOfEachThread(sizes, engine.settings[THREADS]);
    // A table whose entry count already matches is not replaced.
    const bool newPawn = pawnEntries != engine.searcher.main.pawns.count;
    TranspositionTable transposition;
    PawnTable pawns;
    if (newTransposition && !ttTryAllocate(transposition, sizes.transposition)) return false;
    if (newPawn && !tryAllocatePawnHash(pawns, pawnEntries)) return false;
    if (newTransposition) engine.searcher.tt = std::move(transposition);
    if (newPawn) engine.searcher.main.pawns = std::move(pawns);
    // Runs even when neither table changed, because useThreads relies on this call to apply a new
    // thread count.
    setSearchThreads(engine.searcher, engine.settings[THREADS]);  // the helpers' tables to the main one's size
    return true;
}
