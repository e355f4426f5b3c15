// The command loop: the 36-entry command table, its dispatch, and reading input lines.
#pragma once

#include <string>
#include <string_view>

// A line as a handler sees it: the whole line and the part after the command's literal.
struct CommandLine {
    std::string_view line;
    std::string_view rest;
};

using CommandHandler = void (*)(const CommandLine& command);

// Reads the next input line without its line end (a trailing carriage return is dropped too);
// the end of input ends the process with status 0. A line of more than 1 MB is refused with one
// line and skipped.
std::string readCommandLine();
// Tests the line against every entry in order and runs each that matches, then the
// end-of-line step.
void dispatch(std::string line);
// Makes the running dispatch start again from entry 1 with this line once the current
// handler returns (the pondering step hands over the line that ended it).
void restartDispatchWith(std::string line);
[[noreturn]] void commandLoop();        // reads and dispatches lines until the process ends
[[noreturn]] void endProcess();         // flushes output and ends at once with status 0
