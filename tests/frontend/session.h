// Helpers shared by the front end's end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "support/engine_process.h"

inline const std::string NO_CONFIG = "WARNING: no config file found. Running with default settings.";
inline const std::string NO_BOOK = "WARNING: cannot open book.bin. Running without a book.";
inline const std::string SMALL_HASH = "hash_size = 16\n";
inline const std::string SMALL_HASH_MESSAGE = "transposition table size set to 16MB.";
inline const std::string FEATURE_LINE =
    "feature myname=\"Quillmoor " QUILLMOOR_ENGINE_VERSION " 64-bit\" ping=1 setboard=1 playother=0 san=0 usermove=1 draw=0 sigint=0 "
    "sigterm=0 reuse=1 variants=\"normal\" colors=0 ics=1 name=0 time=1 analyze=1 done=0";

inline const std::vector<std::string> INITIAL_BOARD = {
    "[current board]", "rnbqkbnr", "pppppppp", "........", "........", "........", "........",
    "PPPPPPPP", "RNBQKBNR", "flags set:", "W_K_CAS", "W_Q_CAS", "B_K_CAS", "B_Q_CAS",
    "en passant square: -", "hash: 10806660456262643962", "moving side: W", "num_halfmoves: 0",
    "num_fullmoves: 1", "[/current board]"};

// Runs the engine to the end of its input: "xboard" and then these lines, with a small table.
// Returns what it printed after the empty line that answers "xboard".
inline std::vector<std::string> session(const std::vector<std::string>& lines) {
    std::string input = "xboard\n";
    for (const auto& line : lines) input += line + "\n";
    const EngineRun run = runEngineFull(input, makeWorkDir(SMALL_HASH));
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> out = splitLines(run.out);
    std::size_t start = 0;
    while (start < out.size() && !out[start].empty()) ++start;
    return {out.begin() + static_cast<long>(std::min(start + 1, out.size())), out.end()};
}

// Patterns are whole lines, or prefixes when they end in '*'.
inline bool lineMatches(const std::string& pattern, const std::string& line) {
    if (!pattern.empty() && pattern.back() == '*') return line.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0;
    return pattern == line;
}

// Whole-line patterns in which "*" stands for any text.
inline bool fits(const std::string& pattern, const std::string& line) {
    std::string expression;
    for (const char c : pattern) {
        if (c == '*') {
            expression += ".*";
            continue;
        }
        if (std::string_view(".^$|()[]{}+?\\").find(c) != std::string_view::npos) expression += '\\';
        expression += c;
    }
    return std::regex_match(line, std::regex(expression));
}

inline std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += "  [" + line + "]\n";
    return text;
}

inline void expectLines(const std::vector<std::string>& actual, const std::vector<std::string>& patterns) {
    bool same = actual.size() == patterns.size();
    for (std::size_t i = 0; same && i < actual.size(); ++i) same = lineMatches(patterns[i], actual[i]);
    EXPECT_TRUE(same) << "expected:\n" << joinLines(patterns) << "got:\n" << joinLines(actual);
}

// Lines up to and including the first that matches the pattern.
inline std::vector<std::string> readUntilMatch(EngineProcess& engine, const std::string& pattern) {
    std::vector<std::string> lines;
    while (auto line = readLine(engine, std::chrono::seconds(30))) {
        lines.push_back(*line);
        if (lineMatches(pattern, *line)) break;
    }
    return lines;
}
