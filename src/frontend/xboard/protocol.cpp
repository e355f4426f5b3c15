/*
 * Carries out the interface's commands by changing the shared Xboard session: whose side the
 * engine has, whether it is playing, the clocks, and the settings. A move from the opponent goes
 * through opponentMove, which updates board and clocks and then hands over to replyToOpponentMove;
 * in analysis it is only made on the board. Colours are settled when play starts, so clock
 * readings that come earlier are held and applied then. Changes to settings or tables go through
 * betweenSearches, so that no search runs meanwhile.
 */
#include "frontend/xboard/protocol.h"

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
#include "frontend/xboard/engineturn.h"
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

// Call only after engineColor is set, since it decides which clock gets which reading. Each
// reading is used once: the reset keeps an old value from overwriting a clock when play next
// starts.
void applyHeldTimes(Xboard& xb) {
    if (xb.heldOwnTime) clockSetRemaining(clockOf(xb.engine.game.clocks, xb.engineColor), *xb.heldOwnTime);
    if (xb.heldOpponentTime)
        clockSetRemaining(clockOf(xb.engine.game.clocks, otherColour(xb.engineColor)), *xb.heldOpponentTime);
    xb.heldOwnTime.reset();
    xb.heldOpponentTime.reset();
}

void analysisMove(Xboard& xb, std::string_view text) {
    const Move move = readMove(xb.engine.game.pos, text, Protocol::XBOARD);
    if (move == NO_MOVE)
        printLine("Illegal move: " + std::string(text));
    else
        makeMove(xb.engine.game.pos, move);
    // Set even after an illegal move; in analysis the engine's colour follows the side to move.
    xb.engineColor = xb.engine.game.pos.moving_side;
}

void opponentMove(Xboard& xb, const CommandLine& command) {
    // While not playing, whoever is to move counts as the opponent. In force mode playing stays
    // false, so this runs for every move and both sides' moves are accepted: after a white move
    // with opponentColor 1, the black reply sets it to 0. Outside force mode the first move starts
    // play and fixes the colours.
    if (!xb.playing) {
        xb.opponentColor = xb.engine.game.pos.moving_side;
        xb.engineColor = otherColour(xb.engine.game.pos.moving_side);
        if (!xb.forceMode) xb.playing = true;
        applyHeldTimes(xb);
    }
    // Can only fail while playing, because the block above has otherwise just made the two equal.
    if (xb.engine.game.pos.moving_side != xb.opponentColor) {
        printLine("Error (not in turn): " + std::string(command.line));
        return;
    }
    const Move move = readMove(xb.engine.game.pos, command.rest, Protocol::XBOARD);
    if (move == NO_MOVE) {
        printLine("Illegal move: " + std::string(command.rest));
        return;
    }
    makeMove(xb.engine.game.pos, move);
    xb.ignoreNextUndo = false;  // an "undo" from now on is meant for this game's moves
    // The board has already changed sides here, so the clocks are chosen by the stored colours and
    // not by moving_side.
    clockMoveDone(clockOf(xb.engine.game.clocks, xb.opponentColor));
    clockStop(clockOf(xb.engine.game.clocks, xb.opponentColor));
    clockStart(clockOf(xb.engine.game.clocks, xb.engineColor));
    // Tested before any reply, as a mated or stalemated engine has no move; announceResult also
    // asserts that the game has ended.
    if (gameEnded(xb.engine.game.pos)) {
        announceResult(xb);
        return;
    }
    // False in force mode, where the move is recorded without an answer.
    if (xb.playing) replyToOpponentMove(xb);
}

// Returns void so that a handler can refuse and leave in one statement, "return refuse(...)".
void refuse(const char* reason, const CommandLine& command) {
    printLine("Error (" + std::string(reason) + "): " + std::string(command.line));
}

// Runs a change of the settings or the tables while no search reads them: a running analysis
// is stopped first and resumed on the changed engine.
template <typename Change>
void betweenSearches(Xboard& xb, Change change) {
    // Read before searchStop, which ends the very search being asked about. A search outside
    // analyze mode is stopped as well but not resumed.
    const bool resume = xb.analyzeMode && searchRunning(xb.engine.searcher);
    searchStop(xb.engine.searcher);
    change();
    if (resume) startAnalysis(xb);
}

// A value the interface sets: within the setting's bounds, or refused with nothing changed.
void setFromInterface(Xboard& xb, const Setting& setting, int value, const CommandLine& command) {
    // Checked before betweenSearches, so a refused value doesn't interrupt a running analysis.
    if (!withinBounds(setting, value)) return refuse("value out of range", command);
    betweenSearches(xb, [&] { changeSetting(xb.engine, setting, value); });
}

// The features that let the interface size the tables, set the cores and the user settings.
std::string optionFeatures(const Settings& settings) {
    std::string line = "feature memory=1 smp=1";
    for (const Setting& setting : settingTable) {
        if (!isUserSetting(setting)) continue;
        const std::string value = std::to_string(givenValue(setting, settings[settingId(setting)]));
        // On/off kinds are offered as a check box with the value alone, the rest as a spin with
        // value, minimum and maximum: a setting "Key" at 4 with bounds 1 and 64 gives option="Key
        // -spin 4 1 64".
        const bool check = setting.kind == SettingKind::SWITCH || setting.kind == SettingKind::ON_OFF;
        line += " option=\"" + std::string(setting.key) +
                (check ? " -check " + value
                       : " -spin " + value + " " + std::to_string(setting.minimum) + " " +
                             std::to_string(setting.maximum)) +
                "\"";
    }
    return line;
}

// The feature list; an interface that is offered the settings is offered Chess960 as well.
std::string features(bool chess960) {
    std::string list = featureString;
    const std::string orthodox = " variants=\"normal\"";
    // featureString must contain this exact text, leading space included: otherwise find returns
    // npos and replace throws std::out_of_range.
    if (chess960) list.replace(list.find(orthodox), orthodox.size(), " variants=\"normal,fischerandom\"");
    return list;
}

}  // namespace

void startAnalysis(Xboard& xb) { startXboardBackgroundSearch(xb, true); }

// Resets the state of one game only. Analyze mode, pondering, thinking output and ICS mode are not
// touched here.
void startNewGame(Xboard& xb) {
    newGame(xb.engine);
    xb.playing = false;
    xb.resigned = false;
    xb.forceMode = false;
    xb.heldOwnTime.reset();  // readings of the game before
    xb.heldOpponentTime.reset();
    xb.lowScoreCount = 0;
    // A "new" this soon after the engine's move crossed it in the pipe: the interface's next
    // "undo" was meant for the old game.
    if (nowSeconds() - xb.lastEngineMoveTime < 0.1) xb.ignoreNextUndo = true;
}

void handleXboard(Xboard& xb, const CommandLine&) {
    printLine("");
    xb.xboardMode = true;
}

void handleProtover(Xboard& xb, const CommandLine& command) {
    // Without an argument, or with one starting with '1' or lower, no feature line is sent.
    if (command.rest.empty() || command.rest[0] <= '1') return;
    const bool offered = xb.engine.settings[GUI_OPTIONS] != 0;
    printLine("feature myname=\"" + engineName + " " + engineVersion + " 64-bit\"" + features(offered));
    if (offered) printLine(optionFeatures(xb.engine.settings));
    // Pending set-up is finished before "done=1", which tells the interface that the feature list
    // is complete and it need not wait longer.
    if (xb.engine.initPending) setUpEngine(xb.engine);
    printLine("feature done=1");
}

void handleIcs(Xboard& xb, const CommandLine&) { xb.icsMode = true; }

void handleNew(Xboard& xb, const CommandLine&) {
    xb.engine.game.pos.chess960 = false;  // the interface names the variant of each game after "new"
    startNewGame(xb);
}

void handleVariant(Xboard& xb, const CommandLine& command) {
    // The whole line is compared, so extra text after the name is refused. Only the flag changes;
    // the board stays as it is.
    if (command.line == "variant normal") {
        xb.engine.game.pos.chess960 = false;
    } else if (command.line == "variant fischerandom" && xb.engine.settings[GUI_OPTIONS]) {
        // The next set-up reads Chess960 castling fields; "new" (the start position 518) comes first.
        xb.engine.game.pos.chess960 = true;
    } else {
        printLine("Error (variant not supported): " + std::string(command.line));
    }
}

void handleQuit(Xboard&, const CommandLine&) { endProcess(); }

void handleForce(Xboard& xb, const CommandLine&) {
    clockStop(*xb.engine.game.clocks.whiteClock);
    clockStop(*xb.engine.game.clocks.blackClock);
    // Keeps opponentMove from turning playing on again; handleGo and startNewGame clear it.
    xb.forceMode = true;
    xb.playing = false;
}

void handleGo(Xboard& xb, const CommandLine&) {
    // The engine takes the side to move. Both colours must be set before the held times are
    // applied and the clock is started, as these pick clocks by engineColor.
    xb.engineColor = xb.engine.game.pos.moving_side;
    xb.opponentColor = otherColour(xb.engine.game.pos.moving_side);
    xb.playing = true;
    xb.forceMode = false;
    applyHeldTimes(xb);
    clockStart(clockOf(xb.engine.game.clocks, xb.engineColor));
    engineMove(xb);
}

void handleLevel(Xboard& xb, const CommandLine& command) {
    // "level 40 5 0" gives 40 moves in 300 seconds, with 300 more added per control; "level 0 5
    // 12" gives 300 seconds and an increment of 12. The control is also kept in the game, beside
    // the clocks set from it.
    const TimeControl control = parseLevel(command.line);
    setClocks(xb.engine.game.clocks, control);
    xb.engine.game.control = control;
}

void handleTime(Xboard& xb, const CommandLine& command) {
    // The interface sends hundredths of a second: "time 6000" is 60 seconds.
    const double seconds = clampedSeconds(readLenientDouble(command.rest) / 100);
    clockSetRemaining(clockOf(xb.engine.game.clocks, xb.engineColor), seconds);
    // Before play starts engineColor may still change, so the reading is also held for
    // applyHeldTimes to put on the right clock.
    if (!xb.playing) xb.heldOwnTime = seconds;
}

void handleOtim(Xboard& xb, const CommandLine& command) {
    const double seconds = clampedSeconds(readLenientDouble(command.rest) / 100);
    clockSetRemaining(clockOf(xb.engine.game.clocks, otherColour(xb.engineColor)), seconds);
    if (!xb.playing) xb.heldOpponentTime = seconds;
}

void handleSt(Xboard& xb, const CommandLine& command) {
    // The argument is in whole seconds, unlike the hundredths of "time" and "otim".
    setFixedClocks(xb.engine.game, static_cast<int>(clampedSeconds(readLenientInt(command.rest))));
}

void handleUsermove(Xboard& xb, const CommandLine& command) {
    if (xb.analyzeMode)
        analysisMove(xb, command.rest);
    else
        opponentMove(xb, command);
}

void handlePing(Xboard&, const CommandLine& command) { printLine("pong " + std::string(command.rest)); }

void handleSetboard(Xboard& xb, const CommandLine& command) {
    // On a refused position the handler leaves before the session state is reset, so a game in
    // progress goes on.
    if (!setPlayableBoardFromFEN(xb.engine.game.pos, command.rest)) {
        printLine("tellusererror Illegal position");
        return;
    }
    // With playing off, the next move or "go" settles the colours anew from the side to move.
    xb.playing = false;
    markGameStart(xb.engine.game);
    // A new position is a new game: a resignation in the last one must not silence this one.
    xb.resigned = false;
    xb.lowScoreCount = 0;
    printfLine("static eval: %d", evaluate(xb.engine.game.pos, xb.engine.searcher.main.pawns, -9999999, 9999999, ALL_ONES, ALL_ONES));
}

void handleUndo(Xboard& xb, const CommandLine&) {
    if (xb.analyzeMode) {
        takeBackMove(xb.engine.game);
        xb.engineColor = xb.engine.game.pos.moving_side;
    } else if (xb.ignoreNextUndo) {
        printLine("undo ignored");
        xb.ignoreNextUndo = false;
    } else {
        takeBackMove(xb.engine.game);
    }
}

void handleRemove(Xboard& xb, const CommandLine&) {
    // Two half-moves, one by each side, so the same side is to move afterwards. ignoreNextUndo is
    // not consulted.
    takeBackMove(xb.engine.game);
    takeBackMove(xb.engine.game);
}

void handlePost(Xboard& xb, const CommandLine&) { xb.postThinking = true; }
void handleNopost(Xboard& xb, const CommandLine&) { xb.postThinking = false; }
void handleEasy(Xboard& xb, const CommandLine&) { xb.ponderEnabled = false; }
void handleHard(Xboard& xb, const CommandLine&) { xb.ponderEnabled = true; }

void handleCreatebook(Xboard& xb, const CommandLine& command) {
    // Play stops only if the book was made, but the game start is marked either way.
    if (createBook(xb.engine.game.pos, std::string(command.rest))) xb.playing = false;
    markGameStart(xb.engine.game);  // the board holds the last position of the book
}

void handleRating(Xboard& xb, const CommandLine&) {
    if (!xb.icsMode) return;
    printLine("tellopponent Greetings from Quillmoor " + engineVersion + ".");
    printLine("tellopponent This account is a computer account (you will be playing against a computer).");
    printLine("tellopponent If you don't want that, abort the game by typing \"abort\" BEFORE making any moves.");
    printLine("tellopponent Games aborted on Move 1 will not affect ratings. Quillmoor won't accept abort "
              "requests beyond Move 1.");
    printLine("tellopponent Have fun!");
}

void handleAnalyze(Xboard& xb, const CommandLine&) {
    searchStop(xb.engine.searcher);  // a second "analyze" replaces the running analysis
    // Sends later moves to analysisMove, makes "undo" act at once, and lets betweenSearches resume
    // the search after a change.
    xb.analyzeMode = true;
    startAnalysis(xb);
}

void handleExit(Xboard& xb, const CommandLine&) {
    searchStop(xb.engine.searcher);
    xb.analyzeMode = false;
}

void handleOption(Xboard& xb, const CommandLine& command) {
    if (!xb.engine.settings[GUI_OPTIONS]) return;
    const std::size_t equals = command.rest.find('=');
    // Without '=' equals is npos and substr takes the whole text, so a known name is still found
    // and reported as lacking a value, not as unknown.
    const Setting* setting = findSetting(command.rest.substr(0, equals));
    if (setting == nullptr || !isUserSetting(*setting)) return refuse("unknown option", command);
    // Must come before the value is read: npos + 1 wraps to 0, and the name itself would be taken
    // as the value.
    if (equals == std::string_view::npos) return refuse("missing value", command);
    setFromInterface(xb, *setting, readLenientInt(command.rest.substr(equals + 1)), command);
}

void handleMemory(Xboard& xb, const CommandLine& command) {
    if (!xb.engine.settings[GUI_OPTIONS]) return;
    const int megabytes = readLenientInt(command.rest);
    // Worked out first, so that a size out of range is refused before the engine is set up or a
    // search stopped.
    const std::optional<TableSizes> sizes = tableSizesWithin(xb.engine.settings, megabytes);
    if (!sizes) return refuse("value out of range", command);
    if (xb.engine.initPending) setUpEngine(xb.engine);  // else the initialisation would size them again
    bool resized = false;
    betweenSearches(xb, [&] { resized = resizeTables(xb.engine, *sizes); });
    if (!resized) return refuse("not enough memory", command);
    // Recorded only once the resize has succeeded; a failed one leaves the earlier limit in place.
    xb.engine.memory = megabytes;  // "cores" keeps the tables within it
}

void handleCores(Xboard& xb, const CommandLine& command) {
    if (!xb.engine.settings[GUI_OPTIONS]) return;  // "cores" comes from an interface that was offered smp
    // The table is indexed by setting id, so its order must match the ids. Bounds are checked as
    // for "option".
    setFromInterface(xb, settingTable[THREADS], readLenientInt(command.rest), command);
}
