// Input lines as the handlers see them, the one reader of standard input, and the end of the
// process.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// A line as a handler sees it: the whole line and the part after the command's literal.
struct CommandLine {
    std::string_view line;
    std::string_view rest;
};

// From now on standard input is read by a thread of its own, so that lines are seen while the
// loop's thread searches or counts. Without that thread (it could not start, or no one called
// this) lines are read on demand by the loop's thread, as they are asked for.
void startInputReader();
// Reads the next input line without its line end (a trailing carriage return is dropped too);
// the end of input ends the process with status 0. A line of more than 1 MB is refused with one
// line and skipped.
std::string readCommandLine();
// The next line as readCommandLine gives it, or nothing once the deadline (seconds of
// nowSeconds; it may be infinite) has passed or wakeLineWait was called. Without the reader
// thread it just waits for the line.
std::optional<std::string> readCommandLineUntil(double deadline);
void wakeLineWait();                    // ends the current or next readCommandLineUntil early
// From now on the end of input does not end the process: readCommandLineUntil then gives
// nothing and inputEnded holds, so that the reader can finish its work first (readCommandLine,
// which cannot wait for anything, still ends the process).
void holdAtInputEnd();
bool inputEnded();              // the end of input was reached, every line before it taken
// The line that refuses a line too long starts with this text from now on.
void prefixInputReports(std::string_view prefix);
// Waits for the first line; when it is the word text alone (white space around it aside) it is
// taken, otherwise it stays for readCommandLine.
bool firstLineIs(std::string_view text);
// While a watcher is set, each line that arrives is shown to it first, on the reader's thread:
// it returns whether the line is still queued for the loop. The end of input then ends the
// process at once.
using LineWatcher = std::function<bool(const std::string& line)>;
void watchInput(LineWatcher watcher);
void endInputWatch();
[[noreturn]] void endProcess();         // flushes output and ends at once with status 0
