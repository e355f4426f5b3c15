// The engine record both protocols share, its set-up, new game, book choice and settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "book/book.h"
#include "frontend/game.h"
#include "frontend/settings.h"
#include "search/searcher.h"

inline const std::string engineName = "Quillmoor";
inline const std::string engineVersion = QUILLMOOR_ENGINE_VERSION;
inline const std::string featureString =
    " ping=1 setboard=1 playother=0 san=0 usermove=1 draw=0 sigint=0 sigterm=0 reuse=1"
    " variants=\"normal\" colors=0 ics=1 name=0 time=1 analyze=1 done=0";

// The line that tells the interface a search could not have its thread.
inline const std::string noSearchThreadWarning = "WARNING: cannot start a search thread. Running without it.";

// The engine as both protocols hold it: the settings, the searcher with its tables and threads,
// the book and the game.
struct Engine {
    explicit Engine(const Settings& read);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Settings settings;                  // as the configuration file left them
    Searcher searcher;                  // the tables and threads of every search
    Book book;
    Game game;
    bool initPending = true;            // the tables, book and clocks are not set up yet
    std::optional<int> memory;          // the megabytes "memory" gave all the tables, once it did
};

// The process-wide tables (attack tables and keys, evaluation tables), built at the first call.
void buildProcessTables();
// The engine's transposition table, book and pawn table, after the process-wide tables.
void engineInit(Engine& engine);
// engineInit once, then a new game and the two clocks of 5 seconds per move.
void setUpEngine(Engine& engine);
// The starting position, cleared tables, the last time control restored.
void newGame(Engine& engine);

// The book's move in the game's position, if it has one the root may play (rootMoves empty: any).
Move bookMoveFor(Engine& engine, const MoveList& rootMoves);

// Stores a setting's new value where the engine and its search read it. No search may run.
void changeSetting(Engine& engine, const Setting& setting, int value);

// Megabytes of the hash tables: the transposition table, and the pawn tables of every search
// thread together, each thread holding an equal part.
struct TableSizes {
    int transposition;
    int pawn;
};
// The sizes of the tables within that many megabytes in all, on the threads the settings give:
// the pawn tables keep their set size each up to an eighth of the whole together, the
// transposition table takes the rest. Nothing below 2 MB.
std::optional<TableSizes> tableSizesWithin(const Settings& settings, int megabytes);
// The entries of each thread's pawn table on that many threads.
std::uint32_t pawnEntriesOfEachThread(TableSizes sizes, int threads);
// Gives the tables those sizes (zeroed) on the threads the settings give; false, with the
// transposition and the main pawn table kept as they were, when the memory cannot be had. No
// search may run.
bool resizeTables(Engine& engine, TableSizes sizes);
