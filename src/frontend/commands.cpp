/*
 * Turns each input line into handler calls by testing it against one ordered table. A table row
 * holds the text to match and two flags, which decide whether the engine is initialised first and
 * whether a running analysis is halted around the call. The scan goes on after a match, and a
 * handler can leave a replacement line in the engine that starts the scan afresh. State shared
 * between commands lives in the Engine passed along.
 */
#include "frontend/commands.h"

#include <array>

#include "board/fen.h"
#include "board/output.h"
#include "frontend/diagnostics.h"
#include "frontend/protocol.h"
#include "search/background.h"

namespace {

enum class Match { PREFIX, EXACT };

struct Command {
    // A trailing space is part of the match: "perft " needs one, while "go" also accepts any
    // longer word that begins with it. The length also marks where the argument starts.
    std::string_view literal;
    Match match;
    bool needsEngine;     // the tables, book or clocks must exist first (delayed initialisation)
    bool pausesAnalysis;  // reads or changes the position, or searches: analysis must stop first
    CommandHandler handler;
};

constexpr Match P = Match::PREFIX;
constexpr Match E = Match::EXACT;

// Every line is tested against every entry, in this order; all that match run.
constexpr std::array<Command, 39> commandTable{{
    {"xboard", P, false, false, handleXboard},
    {"protover ", P, false, false, handleProtover},
    {"ics", P, false, false, handleIcs},
    {"new", P, true, true, handleNew},
    {"variant ", P, false, false, handleVariant},
    {"quit", P, false, false, handleQuit},
    {"force", P, true, false, handleForce},
    {"go", P, true, true, handleGo},
    {"level ", P, true, false, handleLevel},
    {"time ", P, true, false, handleTime},
    {"otim ", P, true, false, handleOtim},
    {"st ", P, true, false, handleSt},
    {"usermove ", P, true, true, handleUsermove},
    {"ping ", P, false, false, handlePing},
    {"setboard ", P, true, true, handleSetboard},
    {"undo", P, true, true, handleUndo},
    {"remove", P, true, true, handleRemove},
    {"post", P, false, false, handlePost},
    {"nopost", P, false, false, handleNopost},
    {"easy", P, false, false, handleEasy},
    {"hard", P, false, false, handleHard},
    {"createbook ", P, true, true, handleCreatebook},
    {"printboard", P, true, true, handlePrintboard},
    {"testUnderAtk", P, true, true, handleTestUnderAtk},
    {"perft ", P, true, true, handlePerft},
    {"divide ", P, true, true, handleDivide},
    {"printbb ", P, true, true, handlePrintbb},
    {"check", E, true, true, handleCheck},
    {"getreadings", E, true, false, handleGetreadings},
    {"eval", P, true, true, handleEval},
    {"see ", P, true, true, handleSee},
    {"rating", P, false, false, handleRating},
    {"bench", P, true, true, handleBench},
    {"tmp", P, true, true, handleTmp},
    {"analyze", P, true, false, handleAnalyze},
    {"exit", P, false, false, handleExit},
    // Settings from the interface (with gui_options on); they stop an analysis themselves.
    {"option ", P, false, false, handleOption},
    {"memory ", P, false, false, handleMemory},
    {"cores ", P, false, false, handleCores},
}};

// An EXACT entry refuses trailing text: "check" matches, "check 1" does not.
bool matches(const Command& command, std::string_view line) {
    return command.match == Match::EXACT ? line == command.literal : startsWith(command.literal, line);
}

// Runs one handler; a running analysis is stopped around it and resumed on the new position.
void run(Engine& engine, const Command& command, std::string_view line) {
    if (command.needsEngine && engine.initPending) initialiseEngine(engine);
    // The match guarantees that the line is at least as long as the literal, without which substr
    // would throw. For "ping 7" the literal is 5 characters long, so the rest is "7". Both views
    // point into dispatch's string, which must stay unchanged until the handler returns.
    const CommandLine argument{line, line.substr(command.literal.size())};
    if (!(command.pausesAnalysis && engine.analyzeMode)) {
        command.handler(engine, argument);
        return;
    }
    stopBackgroundSearch(engine.search);
    command.handler(engine, argument);
    // The mode is read again because the handler may have changed it; analysis restarts only if it
    // is still on.
    if (engine.analyzeMode) startAnalysis(engine);
}

}  // namespace

void dispatch(Engine& engine, std::string line) {
    std::size_t entry = 0;
    while (entry < commandTable.size()) {
        if (matches(commandTable[entry], line)) {
            run(engine, commandTable[entry], line);
            if (engine.restartLine) {
                line = std::move(*engine.restartLine);
                // Moving the string out leaves the optional engaged, so without the reset the next
                // match would restart again with a moved-from line.
                engine.restartLine.reset();
                entry = 0;
                // Skips the increment below, so that the new line is tested against entry 0 too.
                continue;
            }
        }
        ++entry;
    }
    // Tested after the handlers, so a mode change made by this very line already counts.
    if (!engine.xboardMode)
        printLine("This program is not meant to be run directly. It is a \"chess engine\" without a user "
                  "interface. Please run it with an xboard compatible interface (eg. WinBoard or XBoard).");
}

// Has no exit of its own: it runs until something it calls ends the process or throws.
void commandLoop(Engine& engine) {
    while (true) dispatch(engine, readCommandLine());
}
