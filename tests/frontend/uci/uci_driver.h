// What the end-to-end tests of the UCI front end share: an engine past the handshake, searches
// and answers read up to their last line (whole-line patterns are session.h's).
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/session.h"
#include "support/engine_process.h"

using std::chrono::milliseconds;
using Stopwatch = std::chrono::steady_clock;

// An engine past "uci" and "uciok" in a fresh directory with a small table and no book.
inline EngineProcess startUciEngine() {
    EngineProcess engine = startEngine(makeWorkDir(SMALL_HASH));
    sendLine(engine, "uci");
    readUntil(engine, "uciok");
    return engine;
}

inline long long millisecondsSince(Stopwatch::time_point start) {
    return std::chrono::duration_cast<milliseconds>(Stopwatch::now() - start).count();
}

// Sends the lines, then "isready": every line the engine printed before "readyok".
inline std::vector<std::string> answers(EngineProcess& engine, const std::vector<std::string>& lines) {
    sendLines(engine, lines);
    sendLine(engine, "isready");
    std::vector<std::string> got = readUntil(engine, "readyok");
    if (!got.empty()) got.pop_back();
    return got;
}

// The lines of one search up to its "bestmove".
inline std::vector<std::string> search(EngineProcess& engine, const std::vector<std::string>& lines) {
    sendLines(engine, lines);
    return readUntil(engine, "bestmove", true);
}

inline std::string lastInfoWith(const std::vector<std::string>& lines, const std::string& field) {
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (line->rfind("info ", 0) == 0 && line->find(" " + field + " ") != std::string::npos) return *line;
    return "";
}
