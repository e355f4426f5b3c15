#include "frontend/protocol.h"

#include <algorithm>
#include <optional>
#include <string>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/output.h"
#include "board/position.h"
#include "board/random.h"
#include "book/book.h"
#include "book/createbook.h"
#include "eval/eval.h"
#include "eval/pawns.h"
#include "frontend/engineturn.h"
#include "frontend/files.h"
#include "frontend/xboard/level.h"
#include "frontend/xboard/thinking.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "notation/notation.h"
#include "search/clock.h"
#include "search/ttable.h"

namespace {

// Colours are 1 for white and 0 for black.
int otherColour(int colour) { return colour ^ 1; }

void applyHeldTimes(Engine& engine) {
    if (engine.heldOwnTime) clockSetRemaining(clockOf(engine.clocks, engine.engineColor), *engine.heldOwnTime);
    if (engine.heldOpponentTime)
        clockSetRemaining(clockOf(engine.clocks, otherColour(engine.engineColor)), *engine.heldOpponentTime);
    engine.heldOwnTime.reset();
    engine.heldOpponentTime.reset();
}

void replaceClocks(Engine& engine, int seconds) {
    engine.clocks.whiteClock = newClock(FIXED_PER_MOVE, 0, seconds, seconds);
    engine.clocks.blackClock = newClock(FIXED_PER_MOVE, 0, seconds, seconds);
}

void analysisMove(Engine& engine, std::string_view text) {
    const Move move = parseMove(engine.pos, text);
    if (move == NO_MOVE)
        printLine("Illegal move: " + std::string(text));
    else
        makeMove(engine.pos, move);
    engine.engineColor = engine.pos.moving_side;
}

void opponentMove(Engine& engine, const CommandLine& command) {
    if (!engine.playing) {
        engine.opponentColor = engine.pos.moving_side;
        engine.engineColor = otherColour(engine.pos.moving_side);
        if (!engine.forceMode) engine.playing = true;
        applyHeldTimes(engine);
    }
    if (engine.pos.moving_side != engine.opponentColor) {
        printLine("Error (not in turn): " + std::string(command.line));
        return;
    }
    const Move move = parseMove(engine.pos, command.rest);
    if (move == NO_MOVE) {
        printLine("Illegal move: " + std::string(command.rest));
        return;
    }
    makeMove(engine.pos, move);
    engine.ignoreNextUndo = false;  // an "undo" from now on is meant for this game's moves
    clockMoveDone(clockOf(engine.clocks, engine.opponentColor));
    clockStop(clockOf(engine.clocks, engine.opponentColor));
    clockStart(clockOf(engine.clocks, engine.engineColor));
    if (gameEnded(engine.pos)) {
        announceResult(engine);
        return;
    }
    if (engine.playing) replyToOpponentMove(engine);
}

void refuse(const char* reason, const CommandLine& command) {
    printLine("Error (" + std::string(reason) + "): " + std::string(command.line));
}

// Runs a change of the settings or the tables while no search reads them: a running analysis
// is stopped first and resumed on the changed engine.
template <typename Change>
void betweenSearches(Engine& engine, Change change) {
    const bool resume = engine.analyzeMode && searchRunning(engine.searcher);
    searchStop(engine.searcher);
    change();
    if (resume) startAnalysis(engine);
}

// A value the interface sets: within the setting's bounds, or refused with nothing changed.
void setFromInterface(Engine& engine, const Setting& setting, int value, const CommandLine& command) {
    if (!withinBounds(setting, value)) return refuse("value out of range", command);
    betweenSearches(engine, [&] { changeSetting(engine, setting, value); });
}

// The features that let the interface size the tables, set the cores and the user settings.
std::string optionFeatures(const Settings& settings) {
    std::string line = "feature memory=1 smp=1";
    for (const Setting& setting : settingTable) {
        if (!isUserSetting(setting)) continue;
        const std::string value = std::to_string(givenValue(setting, settings[settingId(setting)]));
        const bool check = setting.kind == SettingKind::SWITCH || setting.kind == SettingKind::ON_OFF;
        line += " option=\"" + std::string(setting.key) +
                (check ? " -check " + value
                       : " -spin " + value + " " + std::to_string(setting.minimum) + " " +
                             std::to_string(setting.maximum)) +
                "\"";
    }
    return line;
}

}  // namespace

void initProcessTables() {
    static const bool built = (initTables(), initEval(), true);
    (void)built;
}

void engineInit(Engine& engine) {
    initProcessTables();
    ttAllocate(engine.searcher.tt, engine.settings[HASH_SIZE]);
    loadBook(engine.book, findBookFile(currentFilePlaces(), bookFileName));
    allocatePawnHash(engine.searcher.main.pawns, pawnEntriesFor(engine.settings[PAWN_HASH_SIZE]));
}

void startAnalysis(Engine& engine) { startXboardBackgroundSearch(engine, true); }

void createDefaultClocks(Engine& engine) { replaceClocks(engine, 5); }

void initialiseEngine(Engine& engine) {
    engineInit(engine);
    engine.initPending = false;
    newGame(engine);
    createDefaultClocks(engine);
}

void markGameStart(Engine& engine) {
    // Only the game just ended stays reachable (an "undo" that crossed a "new" takes back its
    // last move); older games would make the stacks grow through days of play.
    forgetOldestHistory(engine.pos, engine.gameHistoryStart);
    engine.gameHistoryStart = engine.pos.hash_stack.size();
    engine.endedGameStart = engine.currentGameStart;
    engine.currentGameStart = {engine.pos.num_fullmoves, engine.pos.moving_side};
}

void takeBackMove(Engine& engine) {
    Position& pos = engine.pos;
    if (pos.hash_stack.size() == 0) return;
    unmakeMove(pos);
    const bool intoEndedGame = pos.hash_stack.size() < engine.gameHistoryStart;
    engine.gameHistoryStart = std::min(engine.gameHistoryStart, pos.hash_stack.size());
    // The saved copies are of the position before the move, whose side to move is the mover's;
    // only across a set-up that put the other side to move does flipping the side miss it, and
    // then the restored key no longer matches.
    if (computeHash(pos) != pos.hash) pos.moving_side ^= 1;
    if (intoEndedGame) {
        // Plies since the ended game's start, counted by its history entries.
        const long long plies = static_cast<long long>(pos.hash_stack.size());
        const GameStart& start = engine.endedGameStart;
        pos.num_fullmoves = static_cast<int>(start.fullmoves + (plies + (start.side == BLACK)) / 2);
        // This position now starts the current game: later set-ups end the game from here.
        engine.currentGameStart = {pos.num_fullmoves, pos.moving_side};
    }
}

void newGame(Engine& engine) {
    setInitialPosition(engine.pos);
    markGameStart(engine);
    ttClear(engine.searcher.tt);
    clearPawnHashKeys(engine.searcher.main.pawns);
    engine.playing = false;
    engine.resigned = false;
    engine.forceMode = false;
    engine.heldOwnTime.reset();  // readings of the game before
    engine.heldOpponentTime.reset();
    if (!engine.lastLevelCommand.empty()) parseLevel(engine.clocks, engine.lastLevelCommand);
    checkConsistency(engine.pos);
    engine.movesOutOfBook = 0;
    engine.lowScoreCount = 0;
    // A "new" this soon after the engine's move crossed it in the pipe: the interface's next
    // "undo" was meant for the old game.
    if (nowSeconds() - engine.lastEngineMoveTime < 0.1) engine.ignoreNextUndo = true;
}

void handleXboard(Engine& engine, const CommandLine&) {
    printLine("");
    engine.xboardMode = true;
}

void handleProtover(Engine& engine, const CommandLine& command) {
    if (command.rest.empty() || command.rest[0] <= '1') return;
    printLine("feature myname=\"" + engineName + " " + engineVersion + " 64-bit\"" + featureString);
    if (engine.settings[GUI_OPTIONS]) printLine(optionFeatures(engine.settings));
    if (engine.initPending) initialiseEngine(engine);
    printLine("feature done=1");
}

void handleIcs(Engine& engine, const CommandLine&) { engine.icsMode = true; }

void handleNew(Engine& engine, const CommandLine&) { newGame(engine); }

void handleVariant(Engine&, const CommandLine& command) {
    if (command.line != "variant normal") printLine("Error (variant not supported): " + std::string(command.line));
}

void handleQuit(Engine&, const CommandLine&) { endProcess(); }

void handleForce(Engine& engine, const CommandLine&) {
    clockStop(*engine.clocks.whiteClock);
    clockStop(*engine.clocks.blackClock);
    engine.forceMode = true;
    engine.playing = false;
}

void handleGo(Engine& engine, const CommandLine&) {
    engine.engineColor = engine.pos.moving_side;
    engine.opponentColor = otherColour(engine.pos.moving_side);
    engine.playing = true;
    engine.forceMode = false;
    applyHeldTimes(engine);
    clockStart(clockOf(engine.clocks, engine.engineColor));
    engineMove(engine);
}

void handleLevel(Engine& engine, const CommandLine& command) {
    parseLevel(engine.clocks, command.line);
    engine.lastLevelCommand = std::string(command.line);
}

void handleTime(Engine& engine, const CommandLine& command) {
    const double seconds = clampedSeconds(readLenientDouble(command.rest) / 100);
    clockSetRemaining(clockOf(engine.clocks, engine.engineColor), seconds);
    if (!engine.playing) engine.heldOwnTime = seconds;
}

void handleOtim(Engine& engine, const CommandLine& command) {
    const double seconds = clampedSeconds(readLenientDouble(command.rest) / 100);
    clockSetRemaining(clockOf(engine.clocks, otherColour(engine.engineColor)), seconds);
    if (!engine.playing) engine.heldOpponentTime = seconds;
}

void handleSt(Engine& engine, const CommandLine& command) {
    replaceClocks(engine, static_cast<int>(clampedSeconds(readLenientInt(command.rest))));
}

void handleUsermove(Engine& engine, const CommandLine& command) {
    if (engine.analyzeMode)
        analysisMove(engine, command.rest);
    else
        opponentMove(engine, command);
}

void handlePing(Engine&, const CommandLine& command) { printLine("pong " + std::string(command.rest)); }

void handleSetboard(Engine& engine, const CommandLine& command) {
    if (!setPlayableBoardFromFEN(engine.pos, command.rest)) {
        printLine("tellusererror Illegal position");
        return;
    }
    engine.playing = false;
    markGameStart(engine);
    // A new position is a new game: a resignation in the last one must not silence this one.
    engine.resigned = false;
    engine.lowScoreCount = 0;
    printfLine("static eval: %d", evaluate(engine.pos, engine.searcher.main.pawns, -9999999, 9999999, ALL_ONES, ALL_ONES));
}

void handleUndo(Engine& engine, const CommandLine&) {
    if (engine.analyzeMode) {
        takeBackMove(engine);
        engine.engineColor = engine.pos.moving_side;
    } else if (engine.ignoreNextUndo) {
        printLine("undo ignored");
        engine.ignoreNextUndo = false;
    } else {
        takeBackMove(engine);
    }
}

void handleRemove(Engine& engine, const CommandLine&) {
    takeBackMove(engine);
    takeBackMove(engine);
}

void handlePost(Engine& engine, const CommandLine&) { engine.postThinking = true; }
void handleNopost(Engine& engine, const CommandLine&) { engine.postThinking = false; }
void handleEasy(Engine& engine, const CommandLine&) { engine.ponderEnabled = false; }
void handleHard(Engine& engine, const CommandLine&) { engine.ponderEnabled = true; }

void handleCreatebook(Engine& engine, const CommandLine& command) {
    if (createBook(engine.pos, std::string(command.rest))) engine.playing = false;
    markGameStart(engine);  // the board holds the last position of the book
}

void handleRating(Engine& engine, const CommandLine&) {
    if (!engine.icsMode) return;
    printLine("tellopponent Greetings from Quillmoor " + engineVersion + ".");
    printLine("tellopponent This account is a computer account (you will be playing against a computer).");
    printLine("tellopponent If you don't want that, abort the game by typing \"abort\" BEFORE making any moves.");
    printLine("tellopponent Games aborted on Move 1 will not affect ratings. Quillmoor won't accept abort "
              "requests beyond Move 1.");
    printLine("tellopponent Have fun!");
}

void handleAnalyze(Engine& engine, const CommandLine&) {
    searchStop(engine.searcher);  // a second "analyze" replaces the running analysis
    engine.analyzeMode = true;
    startAnalysis(engine);
}

void handleExit(Engine& engine, const CommandLine&) {
    searchStop(engine.searcher);
    engine.analyzeMode = false;
}

void handleOption(Engine& engine, const CommandLine& command) {
    if (!engine.settings[GUI_OPTIONS]) return;
    const std::size_t equals = command.rest.find('=');
    const Setting* setting = findSetting(command.rest.substr(0, equals));
    if (setting == nullptr || !isUserSetting(*setting)) return refuse("unknown option", command);
    if (equals == std::string_view::npos) return refuse("missing value", command);
    setFromInterface(engine, *setting, readLenientInt(command.rest.substr(equals + 1)), command);
}

void handleMemory(Engine& engine, const CommandLine& command) {
    if (!engine.settings[GUI_OPTIONS]) return;
    const std::optional<TableSizes> sizes = tableSizesWithin(engine.settings, readLenientInt(command.rest));
    if (!sizes) return refuse("value out of range", command);
    if (engine.initPending) initialiseEngine(engine);  // else the initialisation would size them again
    bool resized = false;
    betweenSearches(engine, [&] { resized = resizeTables(engine, *sizes); });
    if (!resized) refuse("not enough memory", command);
}

void handleCores(Engine& engine, const CommandLine& command) {
    if (!engine.settings[GUI_OPTIONS]) return;  // "cores" comes from an interface that was offered smp
    setFromInterface(engine, settingTable[THREADS], readLenientInt(command.rest), command);
}
