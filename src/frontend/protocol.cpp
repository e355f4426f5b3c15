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
#include "frontend/state.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "notation/notation.h"
#include "search/background.h"
#include "search/clock.h"
#include "search/think.h"
#include "search/ttable.h"

namespace {

const std::string engineVersion = "08-16";

// Colours are 1 for white and 0 for black.
int otherColour(int colour) { return colour ^ 1; }

// "time" and "otim" that arrive while the engine has no colour (before the first "go" or move
// of a game) go to the clocks of the colour it had last; as they are its own and its
// opponent's readings, they are held and set again on the right clocks once the colours are
// known.
std::optional<double> heldOwnTime, heldOpponentTime;

void applyHeldTimes() {
    if (heldOwnTime) clockSetRemaining(clockOf(engineColor), *heldOwnTime);
    if (heldOpponentTime) clockSetRemaining(clockOf(otherColour(engineColor)), *heldOpponentTime);
    heldOwnTime.reset();
    heldOpponentTime.reset();
}

void replaceClocks(int seconds) {
    whiteClock = newClock(FIXED_PER_MOVE, 0, seconds, seconds);
    blackClock = newClock(FIXED_PER_MOVE, 0, seconds, seconds);
}

void analysisMove(std::string_view text) {
    const Move move = parseMove(text);
    if (move == NO_MOVE)
        printLine("Illegal move: " + std::string(text));
    else
        makeMove(move);
    engineColor = moving_side;
}

void opponentMove(const CommandLine& command) {
    if (!playing) {
        opponentColor = moving_side;
        engineColor = otherColour(moving_side);
        if (!forceMode) playing = true;
        applyHeldTimes();
    }
    if (moving_side != opponentColor) {
        printLine("Error (not in turn): " + std::string(command.line));
        return;
    }
    const Move move = parseMove(command.rest);
    if (move == NO_MOVE) {
        printLine("Illegal move: " + std::string(command.rest));
        return;
    }
    makeMove(move);
    ignoreNextUndo = false;  // an "undo" from now on is meant for this game's moves
    clockMoveDone(clockOf(opponentColor));
    clockStop(clockOf(opponentColor));
    clockStart(clockOf(engineColor));
    if (gameEnded()) {
        announceResult();
        return;
    }
    if (playing) replyToOpponentMove();
}

}  // namespace

void engineInit() {
    initTables();
    ttAllocate();
    loadBook();
    initEval();
    allocatePawnHash();
}

void createDefaultClocks() { replaceClocks(5); }

void initialiseEngine() {
    engineInit();
    initPending = false;
    newGame();
    createDefaultClocks();
}

// Where the current game and the one before it start: the full-move number and the side to
// move of their first positions. The history holds no move numbers, so a move taken back
// across a set-up is numbered from the start of the game it belongs to.
struct GameStart {
    int fullmoves = 1;
    int side = WHITE;
};
GameStart currentGameStart, endedGameStart;  // the ended game's history starts at entry 0

void markGameStart() {
    // Only the game just ended stays reachable (an "undo" that crossed a "new" takes back its
    // last move); older games would make the stacks grow through days of play.
    forgetOldestHistory(gameHistoryStart);
    gameHistoryStart = hash_stack.size();
    endedGameStart = currentGameStart;
    currentGameStart = {num_fullmoves, moving_side};
}

void takeBackMove() {
    if (hash_stack.size() == 0) return;
    unmakeMove();
    const bool intoEndedGame = hash_stack.size() < gameHistoryStart;
    gameHistoryStart = std::min(gameHistoryStart, hash_stack.size());
    // The saved copies are of the position before the move, whose side to move is the mover's;
    // only across a set-up that put the other side to move does flipping the side miss it, and
    // then the restored key no longer matches.
    if (computeHash() != hash) moving_side ^= 1;
    if (intoEndedGame) {
        // Plies since the ended game's start, counted by its history entries.
        const long long plies = static_cast<long long>(hash_stack.size());
        num_fullmoves = static_cast<int>(endedGameStart.fullmoves + (plies + (endedGameStart.side == BLACK)) / 2);
        // This position now starts the current game: later set-ups end the game from here.
        currentGameStart = {num_fullmoves, moving_side};
    }
}

void newGame() {
    setInitialPosition();
    markGameStart();
    ttClear();
    clearPawnHashKeys();
    playing = false;
    resigned = false;
    forceMode = false;
    heldOwnTime.reset();  // readings of the game before
    heldOpponentTime.reset();
    if (!lastLevelCommand.empty()) parseLevel(lastLevelCommand);
    checkConsistency();
    movesOutOfBook = 0;
    lowScoreCount = 0;
    // A "new" this soon after the engine's move crossed it in the pipe: the interface's next
    // "undo" was meant for the old game.
    if (nowSeconds() - lastEngineMoveTime < 0.1) ignoreNextUndo = true;
}

void handleXboard(const CommandLine&) {
    printLine("");
    xboardMode = true;
}

void handleProtover(const CommandLine& command) {
    if (command.rest.empty() || command.rest[0] <= '1') return;
    printLine("feature myname=\"" + engineName + " " + engineVersion + " 64-bit\"" + featureString);
    if (initPending) initialiseEngine();
    printLine("feature done=1");
}

void handleIcs(const CommandLine&) { icsMode = true; }

void handleNew(const CommandLine&) { newGame(); }

void handleVariant(const CommandLine& command) {
    if (command.line != "variant normal") printLine("Error (variant not supported): " + std::string(command.line));
}

void handleQuit(const CommandLine&) { endProcess(); }

void handleForce(const CommandLine&) {
    clockStop(*whiteClock);
    clockStop(*blackClock);
    forceMode = true;
    playing = false;
}

void handleGo(const CommandLine&) {
    engineColor = moving_side;
    opponentColor = otherColour(moving_side);
    playing = true;
    forceMode = false;
    applyHeldTimes();
    clockStart(clockOf(engineColor));
    engineMove();
}

void handleLevel(const CommandLine& command) {
    parseLevel(command.line);
    lastLevelCommand = std::string(command.line);
}

void handleTime(const CommandLine& command) {
    const double seconds = readLenientDouble(command.rest) / 100;
    clockSetRemaining(clockOf(engineColor), seconds);
    if (!playing) heldOwnTime = seconds;
}

void handleOtim(const CommandLine& command) {
    const double seconds = readLenientDouble(command.rest) / 100;
    clockSetRemaining(clockOf(otherColour(engineColor)), seconds);
    if (!playing) heldOpponentTime = seconds;
}

void handleSt(const CommandLine& command) { replaceClocks(readLenientInt(command.rest)); }

void handleUsermove(const CommandLine& command) {
    if (analyzeMode)
        analysisMove(command.rest);
    else
        opponentMove(command);
}

void handlePing(const CommandLine& command) { printLine("pong " + std::string(command.rest)); }

void handleSetboard(const CommandLine& command) {
    if (!setPlayableBoardFromFEN(command.rest)) {
        printLine("tellusererror Illegal position");
        return;
    }
    markGameStart();
    // A new position is a new game: a resignation in the last one must not silence this one.
    resigned = false;
    lowScoreCount = 0;
    printfLine("static eval: %d", evaluate(-9999999, 9999999, ALL_ONES, ALL_ONES));
}

void handleUndo(const CommandLine&) {
    if (analyzeMode) {
        takeBackMove();
        engineColor = moving_side;
    } else if (ignoreNextUndo) {
        printLine("undo ignored");
        ignoreNextUndo = false;
    } else {
        takeBackMove();
    }
}

void handleRemove(const CommandLine&) {
    takeBackMove();
    takeBackMove();
}

void handlePost(const CommandLine&) { postThinking = true; }
void handleNopost(const CommandLine&) { postThinking = false; }
void handleEasy(const CommandLine&) { ponderEnabled = false; }
void handleHard(const CommandLine&) { ponderEnabled = true; }

void handleCreatebook(const CommandLine& command) {
    createBook(std::string(command.rest));
    markGameStart();  // the board holds the last position of the book
}

void handleRating(const CommandLine&) {
    if (!icsMode) return;
    printLine("tellopponent Greetings from Quillmoor " + engineVersion + ".");
    printLine("tellopponent This account is a computer account (you will be playing against a computer).");
    printLine("tellopponent If you don't want that, abort the game by typing \"abort\" BEFORE making any moves.");
    printLine("tellopponent Games aborted on Move 1 will not affect ratings. Quillmoor won't accept abort "
              "requests beyond Move 1.");
    printLine("tellopponent Have fun!");
}

void handleAnalyze(const CommandLine&) {
    stopBackgroundSearch();  // a second "analyze" replaces the running analysis
    analyzeMode = true;
    startBackgroundSearch();
}

void handleExit(const CommandLine&) {
    stopBackgroundSearch();
    analyzeMode = false;
}
