/*
 * Writes each line to standard output under one mutex, prefix and newline included, then flushes.
 * printfLine formats first and hands the result to printLine, which takes the lock.
 */
#include "board/output.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace {
std::mutex outputLock;
std::string linePrefix;
}

void setLinePrefix(std::string_view prefix) {
    std::lock_guard<std::mutex> hold(outputLock);
    linePrefix = prefix;
}

void printLine(std::string_view line) {
    std::lock_guard<std::mutex> hold(outputLock);
    if (!linePrefix.empty()) std::fwrite(linePrefix.data(), 1, linePrefix.size(), stdout);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void printfLine(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0) return;
    if (static_cast<std::size_t>(length) < sizeof buffer) {
        printLine(std::string_view(buffer, length));
        return;
    }
    // The length excludes the terminator, so 1023 characters still fit the buffer and 1024 come
    // here.
    std::string text(length, '\0');
    // The first vsnprintf used up the argument list, so it must be started again before the second
    // pass.
    va_start(args, format);
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    printLine(text);
}

std::string formatDouble(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}
