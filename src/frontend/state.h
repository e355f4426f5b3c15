// The engine as the protocol front end holds it: one record with the game's position, the
// tables, the search context, the book, the clocks and the session flags.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>

#include "board/position.h"
#include "book/book.h"
#include "frontend/settings.h"
#include "search/clock.h"
#include "search/report.h"
#include "search/searcher.h"

inline const std::string engineName = "Quillmoor";
inline const std::string engineVersion = "08-16";
inline const std::string featureString =
    " ping=1 setboard=1 playother=0 san=0 usermove=1 draw=0 sigint=0 sigterm=0 reuse=1"
    " variants=\"normal\" colors=0 ics=1 name=0 time=1 analyze=1 done=0";

// The line that tells the interface a search could not have its thread.
inline const std::string noSearchThreadWarning = "WARNING: cannot start a search thread. Running without it.";

// Where a game starts: the full-move number and the side to move of its first position. The
// history holds no move numbers, so a move taken back across a set-up is numbered from the
// start of the game it belongs to.
struct GameStart {
    int fullmoves = 1;
    int side = WHITE;
};

struct Engine {
    explicit Engine(const Settings& read);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Settings settings;                  // as the configuration file left them
    Position pos;                       // the game's position; background searches run on it
    Searcher searcher;                  // the tables and threads of every search
    Book book;
    Clocks clocks;

    std::string lastLevelCommand;       // last whole "level " line, re-applied by new games
    bool xboardMode = false;            // an "xboard" line has been seen
    // "post" and "ics": flipped by lines that arrive while a search runs.
    std::atomic<bool> postThinking{false};
    std::atomic<bool> icsMode{false};
    // What the running background search (pondering or analysis) reports to.
    SearchReporter backgroundLines;
    bool forceMode = false;             // the engine plays neither colour
    bool playing = false;               // the engine has a colour in this game
    bool analyzeMode = false;           // analysis from "analyze" until "exit"
    int engineColor = 0;                // colour the engine plays
    int opponentColor = 0;              // the other colour
    bool ponderEnabled = true;          // think on the opponent's time
    bool resigned = false;              // the search resigned this game
    bool ignoreNextUndo = false;        // the next "undo" is refused
    double lastEngineMoveTime = -10.0;  // wall-clock seconds of the engine's last move
    bool initPending = true;            // the tables, book and clocks are not set up yet
    // History entries pushed before the current position was set up: they belong to no
    // position of this game.
    std::size_t gameHistoryStart = 0;
    // A line that arrived while the engine thought its own move ended that search: no move is played.
    std::atomic<bool> moveAbandoned{false};
    int movesOutOfBook = 0;             // engine moves searched without a book move this game
    int lowScoreCount = 0;              // consecutive final scores below the resign threshold
    // The line that ended pondering: the dispatch starts again with it once the handler returns.
    std::optional<std::string> restartLine;
    // "time" and "otim" that arrive while the engine has no colour (before the first "go" or
    // move of a game) go to the clocks of the colour it had last; as they are its own and its
    // opponent's readings, they are held and set again on the right clocks once the colours
    // are known.
    std::optional<double> heldOwnTime, heldOpponentTime;
    GameStart currentGameStart, endedGameStart;  // the ended game's history starts at entry 0
};

// The book's move in the game's position, if it has one the root may play (rootMoves empty: any).
Move bookMoveFor(Engine& engine, const MoveList& rootMoves);

// Stores a setting's new value where the engine and its search read it. No search may run.
void changeSetting(Engine& engine, const Setting& setting, int value);

// Megabytes of the two hash tables.
struct TableSizes {
    int transposition;
    int pawn;
};
// The sizes of both tables within that many megabytes in all: the pawn table keeps its set size
// up to an eighth of the whole, the transposition table takes the rest. Nothing below 2 MB.
std::optional<TableSizes> tableSizesWithin(const Settings& settings, int megabytes);
// Gives both tables those sizes (zeroed); false, with both kept as they were, when the memory
// cannot be had. No search may run.
bool resizeTables(Engine& engine, TableSizes sizes);
