#include "frontend/xboard/commands.h"

#include <array>

#include "board/fen.h"
#include "board/output.h"
#include "frontend/xboard/diagnostics.h"
#include "frontend/xboard/protocol.h"
#include "frontend/xboard/thinking.h"

namespace {

enum class Match { PREFIX, EXACT };

// What a line does when it arrives while the engine thinks its own move or counts perft paths:
// it waits for its turn, it ends the search without a move and then waits, or it is carried
// out on arrival.
enum class WhileBusy { WAITS, STOPS, AT_ONCE };

struct Command {
    std::string_view literal;
    Match match;
    bool needsEngine;     // the tables, book or clocks must exist first (delayed initialisation)
    bool pausesAnalysis;  // reads or changes the position, or searches: analysis must stop first
    CommandHandler handler;
    WhileBusy whileBusy = WhileBusy::WAITS;
};

constexpr Match P = Match::PREFIX;
constexpr Match E = Match::EXACT;
constexpr WhileBusy STOPS = WhileBusy::STOPS;
constexpr WhileBusy AT_ONCE = WhileBusy::AT_ONCE;

// Every line is tested against every entry, in this order; all that match run.
constexpr std::array<Command, 39> commandTable{{
    {"xboard", P, false, false, handleXboard},
    {"protover ", P, false, false, handleProtover},
    {"ics", P, false, false, handleIcs},
    {"new", P, true, true, handleNew, STOPS},
    {"variant ", P, false, false, handleVariant},
    {"quit", P, false, false, handleQuit, AT_ONCE},
    {"force", P, true, false, handleForce, STOPS},
    {"go", P, true, true, handleGo},
    {"level ", P, true, false, handleLevel},
    {"time ", P, true, false, handleTime},
    {"otim ", P, true, false, handleOtim},
    {"st ", P, true, false, handleSt},
    {"usermove ", P, true, true, handleUsermove},
    {"ping ", P, false, false, handlePing},
    {"setboard ", P, true, true, handleSetboard, STOPS},
    {"undo", P, true, true, handleUndo, STOPS},
    {"remove", P, true, true, handleRemove, STOPS},
    {"post", P, false, false, handlePost, AT_ONCE},
    {"nopost", P, false, false, handleNopost, AT_ONCE},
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
    {"analyze", P, true, false, handleAnalyze, STOPS},
    {"exit", P, false, false, handleExit, STOPS},
    // Settings from the interface (with gui_options on); they stop an analysis themselves.
    {"option ", P, false, false, handleOption},
    {"memory ", P, false, false, handleMemory},
    {"cores ", P, false, false, handleCores},
}};

// Searches the position, the opponent to move, on the opponent's time until the next line
// arrives, and returns that line.
std::string ponderUntilNextLine(Xboard& xb) {
    startXboardBackgroundSearch(xb, xb.analyzeMode);
    std::string line = readCommandLine();
    searchStop(xb.engine.searcher);
    return line;
}

bool matches(const Command& command, std::string_view line) {
    return command.match == Match::EXACT ? line == command.literal : startsWith(command.literal, line);
}

// Runs one handler; a running analysis is stopped around it and resumed on the new position.
void run(Xboard& xb, const Command& command, std::string_view line) {
    if (command.needsEngine && xb.engine.initPending) setUpEngine(xb.engine);
    const CommandLine argument{line, line.substr(command.literal.size())};
    if (!(command.pausesAnalysis && xb.analyzeMode)) {
        command.handler(xb, argument);
        return;
    }
    searchStop(xb.engine.searcher);
    command.handler(xb, argument);
    if (xb.analyzeMode) startAnalysis(xb);
}

// Runs the handler of every entry the line matches that is carried out on arrival; true if
// there was one. Entries that end the search report it through stops.
bool actOnArrival(Xboard& xb, const std::string& line, bool& stops) {
    bool acted = false;
    for (const Command& command : commandTable) {
        if (!matches(command, line)) continue;
        if (command.whileBusy == WhileBusy::STOPS) stops = true;
        if (command.whileBusy != WhileBusy::AT_ONCE) continue;
        command.handler(xb, CommandLine{line, std::string_view(line).substr(command.literal.size())});
        acted = true;
    }
    return acted;
}

}  // namespace

bool lineWhileThinking(Xboard& xb, const std::string& line) {
    bool stops = false;
    if (actOnArrival(xb, line, stops)) return false;
    if (line == "?") xb.engine.searcher.main.moveNow = true;
    if (stops) {
        xb.moveAbandoned = true;
        xb.engine.searcher.main.moveNow = true;
    }
    return true;
}

bool lineWhileCounting(Xboard& xb, const std::string& line) {
    bool stops = false;
    return !actOnArrival(xb, line, stops);
}

void dispatch(Xboard& xb, std::string line) {
    std::size_t entry = 0;
    while (entry < commandTable.size()) {
        if (matches(commandTable[entry], line)) {
            run(xb, commandTable[entry], line);
            if (xb.ponderDue) {
                // the line that ends pondering is dispatched in place of the rest of this one
                xb.ponderDue = false;
                line = ponderUntilNextLine(xb);
                entry = 0;
                continue;
            }
        }
        ++entry;
    }
    if (!xb.xboardMode)
        printLine("This program is not meant to be run directly. It is a \"chess engine\" without a user "
                  "interface. Please run it with an xboard compatible interface (eg. WinBoard or XBoard).");
}

void commandLoop(Xboard& xb) {
    xb.whileThinking = [&xb](const std::string& line) { return lineWhileThinking(xb, line); };
    xb.whileCounting = [&xb](const std::string& line) { return lineWhileCounting(xb, line); };
    while (true) dispatch(xb, readCommandLine());
}
