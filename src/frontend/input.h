// Input lines as the handlers see them, and the end of the process.
#pragma once

#include <string>
#include <string_view>

// A line as a handler sees it: the whole line and the part after the command's literal.
struct CommandLine {
    std::string_view line;
    std::string_view rest;
};

// Reads the next input line without its line end (a trailing carriage return is dropped too);
// the end of input ends the process with status 0. A line of more than 1 MB is refused with one
// line and skipped.
std::string readCommandLine();
[[noreturn]] void endProcess();         // flushes output and ends at once with status 0
