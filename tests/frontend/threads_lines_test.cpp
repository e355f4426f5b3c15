// What an interface sees of a search on several threads: the depths its lines show, each once and
// in order, every line well formed with a legal variation, and the move played from the deepest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/position.h"
#include "frontend/engine.h"
#include "frontend/session.h"
#include "notation/notation.h"
#include "support/engine_process.h"

namespace {

const char* const MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8";

struct ShownLine {
    int depth;
    std::vector<std::string> pv;
};

// A thinking line (an xboard line of a depth) rather than the final score or a note.
bool isThinkingLine(const std::string& line) {
    return !line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) && line.find(' ') != std::string::npos;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> all;
    for (std::string word; in >> word;) all.push_back(word);
    return all;
}

bool isNumber(const std::string& word, bool signedNumber) {
    const std::size_t first = signedNumber && word.size() > 1 && word[0] == '-' ? 1 : 0;
    return first < word.size() && std::all_of(word.begin() + static_cast<std::ptrdiff_t>(first), word.end(),
                                              [](unsigned char c) { return std::isdigit(c) != 0; });
}

// An xboard thinking line: depth, score, time and nodes, each followed by a space, then the moves,
// each followed by a space.
ShownLine xboardLine(const std::string& line) {
    const std::vector<std::string> all = words(line);
    std::string spaced;
    for (const std::string& word : all) spaced += word + " ";
    const bool wellFormed = all.size() >= 4 && spaced == line && isNumber(all[0], false) && isNumber(all[1], true) &&
                            isNumber(all[2], false) && isNumber(all[3], false);
    EXPECT_TRUE(wellFormed) << line;
    if (!wellFormed) return {0, {}};
    return {std::stoi(all[0]), {all.begin() + 4, all.end()}};
}

// A UCI line with a variation: "info depth D score cp|mate S nodes N nps N time T pv m1 m2 ...".
ShownLine uciLine(const std::string& line) {
    const std::vector<std::string> all = words(line);
    std::string spaced;
    for (const std::string& word : all) spaced += (spaced.empty() ? "" : " ") + word;
    const bool wellFormed = all.size() >= 14 && spaced == line && all[0] == "info" && all[1] == "depth" && isNumber(all[2], false) &&
                            all[3] == "score" && (all[4] == "cp" || all[4] == "mate") && isNumber(all[5], true) &&
                            all[6] == "nodes" && isNumber(all[7], false) && all[8] == "nps" &&
                            isNumber(all[9], false) && all[10] == "time" && isNumber(all[11], false) && all[12] == "pv";
    EXPECT_TRUE(wellFormed) << line;
    if (!wellFormed) return {0, {}};
    return {std::stoi(all[2]), {all.begin() + 13, all.end()}};
}

// The variation is a sequence of legal moves from the position.
void expectLegalVariation(const std::string& fen, const ShownLine& line) {
    buildProcessTables();
    Position pos;
    ASSERT_TRUE(setBoardFromFEN(pos, fen));
    ASSERT_FALSE(line.pv.empty()) << "depth " << line.depth;
    for (const std::string& text : line.pv) {
        const Move m = parseMove(pos, text);
        ASSERT_NE(m, NO_MOVE) << "depth " << line.depth << ": " << text << " is no legal move";
        makeMove(pos, m);
    }
}

// Depths from 1 up without a gap or a repetition; each line's variation legal.
void expectEveryDepthOnceInOrder(const std::string& fen, const std::vector<ShownLine>& lines) {
    ASSERT_FALSE(lines.empty());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].depth, static_cast<int>(i) + 1) << "line " << i;
        expectLegalVariation(fen, lines[i]);
    }
}

struct Case {
    const char* name;
    int threads;
};
const Case cases[] = {{"two threads", 2}, {"four threads", 4}, {"eight threads", 8}};

EngineProcess readyOn(int threads) {
    return startReadyEngine(SMALL_HASH + "threads = " + std::to_string(threads) + "\n");
}

}  // namespace

// The engine's own move: every depth once, in order, and the move played is the first of the
// deepest line's variation.
TEST(SeveralThreadsAsShown, TheOwnMoveShowsEveryDepthOnceAndPlaysTheDeepestLinesMove) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineProcess engine = readyOn(c.threads);
        sendLines(engine, {"force", "post", std::string("setboard ") + MIDDLEGAME, "st 1", "go"});
        const std::vector<std::string> out = readUntilMatch(engine, "move *");
        std::vector<ShownLine> lines;
        for (const std::string& line : out)
            if (isThinkingLine(line)) lines.push_back(xboardLine(line));
        expectEveryDepthOnceInOrder(MIDDLEGAME, lines);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(out.back(), "move " + lines.back().pv.front());
        EXPECT_EQ(finishEngine(engine), 0);
    }
}

// Analysis: every depth once, in order, however the threads share them out.
TEST(SeveralThreadsAsShown, AnalysisShowsEveryDepthOnceInOrder) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineProcess engine = readyOn(c.threads);
        sendLines(engine, {"force", "post", std::string("setboard ") + MIDDLEGAME, "analyze"});
        std::vector<ShownLine> lines;
        while (lines.empty() || lines.back().depth < 8) {
            const auto line = readLine(engine, std::chrono::seconds(60));
            ASSERT_TRUE(line.has_value()) << "no line of depth 8";
            if (isThinkingLine(*line)) lines.push_back(xboardLine(*line));
        }
        sendLine(engine, "exit");
        for (const std::string& line : collectUntilPong(engine))
            if (isThinkingLine(line)) lines.push_back(xboardLine(line));
        expectEveryDepthOnceInOrder(MIDDLEGAME, lines);
        EXPECT_EQ(finishEngine(engine), 0);
    }
}

// UCI "go depth": the depths shown rise to the one asked for and no further, the search ends
// there by itself, and the move played is the first of the deepest line's variation.
TEST(SeveralThreadsAsShown, UciGoDepthEndsAtItsDepthWithTheDeepestLinesMove) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineProcess engine = startEngine(makeWorkDir(SMALL_HASH));
        sendLines(engine, {"uci", "setoption name Threads value " + std::to_string(c.threads), "isready"});
        readUntil(engine, "readyok");
        sendLines(engine, {std::string("position fen ") + MIDDLEGAME, "go depth 9"});
        const std::vector<std::string> out = readUntil(engine, "bestmove", true);
        std::vector<ShownLine> lines;
        for (const std::string& line : out)
            if (line.find(" pv ") != std::string::npos) lines.push_back(uciLine(line));
        ASSERT_FALSE(lines.empty());
        for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_GT(lines[i].depth, lines[i - 1].depth);
        for (const ShownLine& line : lines) expectLegalVariation(MIDDLEGAME, line);
        EXPECT_EQ(lines.back().depth, 9);
        EXPECT_EQ(words(out.back()).at(1), lines.back().pv.front()) << out.back();
        EXPECT_EQ(finishEngine(engine), 0);
    }
}
