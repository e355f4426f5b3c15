#include "frontend/commands.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "board/fen.h"
#include "board/output.h"
#include "frontend/diagnostics.h"
#include "frontend/protocol.h"
#include "frontend/state.h"
#include "search/background.h"

namespace {

enum class Match { PREFIX, EXACT };

struct Command {
    std::string_view literal;
    Match match;
    bool needsEngine;     // the tables, book or clocks must exist first (delayed initialisation)
    bool pausesAnalysis;  // reads or changes the position, or searches: analysis must stop first
    CommandHandler handler;
};

constexpr Match P = Match::PREFIX;
constexpr Match E = Match::EXACT;

// Every line is tested against every entry, in this order; all that match run.
constexpr std::array<Command, 36> commandTable{{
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
}};

std::optional<std::string> restartLine;

constexpr std::size_t MAX_LINE_LENGTH = std::size_t{1} << 20;

bool matches(const Command& command, std::string_view line) {
    return command.match == Match::EXACT ? line == command.literal : startsWith(command.literal, line);
}

// Runs one handler; a running analysis is stopped around it and resumed on the new position.
void run(const Command& command, std::string_view line) {
    if (command.needsEngine && initPending) initialiseEngine();
    const CommandLine argument{line, line.substr(command.literal.size())};
    if (!(command.pausesAnalysis && analyzeMode)) {
        command.handler(argument);
        return;
    }
    stopBackgroundSearch();
    command.handler(argument);
    if (analyzeMode) startBackgroundSearch();
}

}  // namespace

std::string readCommandLine() {
    while (true) {
        // A line beyond the longest any command needs is refused, and the rest of it is read
        // and dropped as it comes: it is never held whole, so no line can exhaust the memory.
        std::string line;
        bool tooLong = false;
        std::streambuf& input = *std::cin.rdbuf();
        int c;
        while ((c = input.sbumpc()) != EOF && c != '\n') {
            if (line.size() < MAX_LINE_LENGTH)
                line.push_back(static_cast<char>(c));
            else
                tooLong = true;
        }
        if (c == EOF && line.empty()) endProcess();
        if (tooLong) {
            printfLine("Error (line too long): ignored a line of more than %zu characters", MAX_LINE_LENGTH);
            continue;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }
}

void dispatch(std::string line) {
    std::size_t entry = 0;
    while (entry < commandTable.size()) {
        if (matches(commandTable[entry], line)) {
            run(commandTable[entry], line);
            if (restartLine) {
                line = std::move(*restartLine);
                restartLine.reset();
                entry = 0;
                continue;
            }
        }
        ++entry;
    }
    if (!xboardMode)
        printLine("This program is not meant to be run directly. It is a \"chess engine\" without a user "
                  "interface. Please run it with an xboard compatible interface (eg. WinBoard or XBoard).");
}

void restartDispatchWith(std::string line) { restartLine = std::move(line); }

void commandLoop() {
    while (true) dispatch(readCommandLine());
}

void endProcess() {
    std::fflush(stdout);
    std::_Exit(0);
}
