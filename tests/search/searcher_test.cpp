/*
 * Runs the searcher both ways it can be driven, in the background through searchStart and directly
 * through searchRun, and checks what it reports. The background tests capture stdout, parse the
 * printed thinking lines back into records and replay their variations on the board. The direct
 * tests hang a recording reporter on the run and compare its log with the returned outcome. Both
 * work on the engine's one position, table and search context, so each test resets these with
 * setUpSearch first, and a background search has to be stopped or waited for before its output or
 * the position is examined.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "frontend/xboard/thinking.h"
#include "search/searcher.h"
#include "search/search_setup.h"
#include "support/engine_records.h"

namespace {

// One printed thinking line; the numbers stand in the order they are printed, and the rest of the
// line is the variation as move text.
struct ThinkingLine {
    int depth, score, centiseconds;
    unsigned long long nodes;
    std::vector<std::string> pv;
};

// A line whose four leading numbers do not parse fails the test but is still appended, so the
// count of records equals the count of printed lines.
std::vector<ThinkingLine> parseLines(const std::string& text) {
    std::vector<ThinkingLine> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        ThinkingLine t;
        fields >> t.depth >> t.score >> t.centiseconds >> t.nodes;
        EXPECT_FALSE(fields.fail()) << line;
        for (std::string move; fields >> move;) t.pv.push_back(move);
        lines.push_back(t);
    }
    return lines;
}

// Every principal variation is a sequence of legal moves from the position searched.
void expectLegalVariations(Position& pos, const std::vector<ThinkingLine>& lines) {
    for (const ThinkingLine& t : lines) {
        EXPECT_FALSE(t.pv.empty()) << "depth " << t.depth;
        // The allowed length grows with the depth up to a cap: 8 moves at depth 3, 20 from depth
        // 15 on.
        EXPECT_LE(t.pv.size(), static_cast<std::size_t>(std::min(t.depth + 5, 20)));
        for (const std::string& text : t.pv) {
            const Move m = parseMove(pos, text);
            ASSERT_NE(m, NO_MOVE) << text << " at depth " << t.depth;
            makeMove(pos, m);
        }
        // Takes back as many moves as were made, because the next line's variation starts from the
        // same position again.
        for (std::size_t i = 0; i < t.pv.size(); ++i) unmakeMove(pos);
    }
}

// Fixture for searches running beside the test. SetUp fixes the flags that start() reads, so a
// test changes just the ones it is about before starting.
class BackgroundTest : public EngineRecords {
protected:
    void SetUp() override {
        xboard.postThinking = true;
        xboard.analyzeMode = false;
        benchMode = false;
        xboard.icsMode = false;
    }
    void TearDown() override {
        // The search is ended before the flags change and before the reporter it was given by
        // address is destroyed.
        searchStop(engine.searcher);
        xboard.postThinking = false;
        xboard.analyzeMode = false;
        benchMode = false;
        ctx.stopSearch = false;
    }
    bool benchMode = false;  // the plan's 7-iteration stop
    // A member and not a local of start(), since the search keeps running after start() has
    // returned and is handed only a pointer to it.
    SearchReporter lines;
    // A search as the xboard front end starts it in the background: analysis shows the score of
    // the side to move, pondering the engine's.
    void start() {
        searchStop(engine.searcher);  // before its reporter is replaced
        lines = thinkingReporter(xboard, xboard.analyzeMode ? 1 : -1);
        searchStart(engine.searcher, pos, benchMode ? benchmarkSearch() : untilStopped(), &lines);
    }
    // A whole benchmark-style run of seven iterations on a fresh table.
    std::vector<ThinkingLine> benchRun(const std::string& fen, bool analysis) {
        // The reset empties the table and zeroes the node count, which is what lets two runs be
        // compared node for node.
        setUpSearch(engine, fen);
        xboard.analyzeMode = analysis;
        benchMode = true;
        testing::internal::CaptureStdout();
        start();
        // The captured text is complete only once the seventh iteration has ended, so the wait
        // comes before the output is fetched.
        searchWait(engine.searcher);
        EXPECT_FALSE(searchRunning(engine.searcher));
        return parseLines(testing::internal::GetCapturedStdout());
    }
};

const std::string MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8";
const std::string ENDGAME_BLACK = "8/2k3p1/2p4p/5P2/2K3PP/8/8/8 b - - 0 1";

}  // namespace

TEST_F(BackgroundTest, AnalysisRunsUntilStopped) {
    setUpSearch(engine, MIDDLEGAME);
    xboard.analyzeMode = true;
    const PositionSnapshot before = PositionSnapshot::take(pos);
    testing::internal::CaptureStdout();
    start();
    EXPECT_TRUE(searchRunning(engine.searcher));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    searchStop(engine.searcher);
    const auto lines = parseLines(testing::internal::GetCapturedStdout());
    EXPECT_FALSE(searchRunning(engine.searcher));
    EXPECT_FALSE(ctx.searchInBackground);
    EXPECT_EQ(PositionSnapshot::take(pos), before);
    ASSERT_GE(lines.size(), 2u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Depths run 1, 2, 3 and so on without a gap, so no iteration went unreported.
        EXPECT_EQ(lines[i].depth, static_cast<int>(i) + 1);
        if (i > 0) {
            EXPECT_GE(lines[i].nodes, lines[i - 1].nodes);  // counted over the whole run
        }
    }
    expectLegalVariations(pos, lines);
}

TEST_F(BackgroundTest, BenchModeEndsAfterSevenIterations) {
    const auto lines = benchRun(ENDGAME_BLACK, true);
    ASSERT_EQ(lines.size(), 7u);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(lines[i].depth, i + 1);
    // The last report carries the final count: no node was visited after the seventh iteration was
    // reported.
    EXPECT_EQ(lines.back().nodes, ctx.nodeCount);
    EXPECT_FALSE(ctx.searchInBackground);
    expectLegalVariations(pos, lines);
}

TEST_F(BackgroundTest, PonderingShowsTheScoreFromTheEnginesSide) {
    const auto analysis = benchRun(ENDGAME_BLACK, true);
    const std::uint64_t analysisNodes = ctx.nodeCount;
    const auto pondering = benchRun(ENDGAME_BLACK, false);
    ASSERT_EQ(analysis.size(), pondering.size());
    for (std::size_t i = 0; i < analysis.size(); ++i) {
        EXPECT_EQ(pondering[i].score, -analysis[i].score) << "depth " << i + 1;
        EXPECT_EQ(pondering[i].nodes, analysis[i].nodes);
        EXPECT_EQ(pondering[i].pv, analysis[i].pv);
    }
    EXPECT_EQ(ctx.nodeCount, analysisNodes);  // the same search, node for node
    // With a score of 0 the sign comparison above would hold even if nothing were negated.
    EXPECT_NE(analysis.back().score, 0);
}

TEST_F(BackgroundTest, WithoutPostingNothingIsPrintedButTheTableFills) {
    xboard.postThinking = false;
    const auto lines = benchRun(MIDDLEGAME, true);
    EXPECT_TRUE(lines.empty());
    // With no output to look at, the root's table entry is the evidence that the search ran.
    EXPECT_NE(ttBestMove(tt, pos.hash), NO_MOVE);
}

TEST_F(BackgroundTest, StartingAgainReplacesTheRunningSearch) {
    setUpSearch(engine, MIDDLEGAME);
    xboard.postThinking = false;
    start();
    // start() stops the first search before replacing its reporter, so one stop afterwards is
    // enough to end everything.
    start();
    EXPECT_TRUE(searchRunning(engine.searcher));
    searchStop(engine.searcher);
    EXPECT_FALSE(searchRunning(engine.searcher));
    searchStop(engine.searcher);  // nothing left to stop
    EXPECT_FALSE(ctx.searchInBackground);
}

TEST_F(BackgroundTest, PostingDuringAnalysisTakesEffectAtTheNextIteration) {
    // a pawn ending deepens quickly for many iterations, so lines follow soon after "post"
    setUpSearch(engine, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    xboard.analyzeMode = true;
    xboard.postThinking = false;
    testing::internal::CaptureStdout();
    start();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    xboard.postThinking = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    searchStop(engine.searcher);
    const auto lines = parseLines(testing::internal::GetCapturedStdout());
    ASSERT_FALSE(lines.empty());
    // The first printed depth depends on how far the search had got when posting was switched on,
    // so only the steps between lines are checked.
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].depth, lines[i - 1].depth + 1);
    expectLegalVariations(pos, lines);
}

namespace {

// The reports of a search, kept as they arrive.
struct ReportLog {
    struct Line {
        int depth, line, score;
        Move first;
    };
    std::vector<Line> lines;
    // The callback holds this log's address, so the log must stay in place for as long as the
    // reporter is used.
    SearchReporter reporter() {
        SearchReporter r;
        r.iteration = [this](const IterationReport& report) {
            // An empty variation is logged as NO_MOVE, so pv[0] is read only when it exists.
            lines.push_back({report.depth, report.line, report.score, report.pvLength > 0 ? report.pv[0] : NO_MOVE});
        };
        return r;
    }
};

class SearcherTest : public EngineRecords {};

}  // namespace

// Each iteration's lines come best first with different first moves, and the move played is the
// last iteration's first line.
TEST_F(SearcherTest, SeveralLinesAreReportedBestFirstAndTheFirstIsPlayed) {
    setUpSearch(engine, MIDDLEGAME);
    ReportLog log;
    const SearchReporter reporter = log.reporter();
    SearchLimits limits;
    limits.depth = 5;
    limits.lines = 4;
    const SearchOutcome outcome = searchRun(engine.searcher, pos, limits, &reporter);
    ASSERT_EQ(log.lines.size(), 20u);
    for (std::size_t i = 0; i < log.lines.size(); ++i) {
        const ReportLog::Line& l = log.lines[i];
        EXPECT_EQ(l.depth, static_cast<int>(i / 4) + 1);
        EXPECT_EQ(l.line, static_cast<int>(i % 4) + 1);
        // The entry before a first line belongs to the previous iteration, whose scores set no
        // bound on this one.
        if (l.line == 1) continue;
        EXPECT_LE(l.score, log.lines[i - 1].score) << "depth " << l.depth;
        for (std::size_t j = i - (l.line - 1); j < i; ++j) EXPECT_NE(moveBits(log.lines[j].first), moveBits(l.first));
    }
    // Entry 16 is the first line of iteration 5, after four iterations of four lines.
    EXPECT_EQ(moveBits(outcome.move), moveBits(log.lines[16].first));
    EXPECT_EQ(outcome.score, log.lines[16].score);
    EXPECT_EQ(moveBits(ttBestMove(tt, pos.hash)), moveBits(outcome.move));
}

// A search kept to some root moves plays one of them and leaves the root's table entry as it
// found it.
TEST_F(SearcherTest, RootMovesAreKeptToAndTheRootEntryIsGivenBack) {
    setUpSearch(engine, MIDDLEGAME);
    // The stored move is deliberately not one of the permitted root moves, so playing it or losing
    // it from the table would both show.
    const Move stored = parseMove(pos, "a2a3");
    ttStore(tt, pos.hash, 3, EXACT, 17, stored);
    SearchLimits limits;
    limits.depth = 4;
    limits.rootMoves.add(parseMove(pos, "h2h3"));
    limits.rootMoves.add(parseMove(pos, "g2g3"));
    ReportLog log;
    const SearchReporter reporter = log.reporter();
    const SearchOutcome outcome = searchRun(engine.searcher, pos, limits, &reporter);
    EXPECT_TRUE(listHolds(limits.rootMoves, outcome.move));
    for (const ReportLog::Line& l : log.lines) EXPECT_TRUE(listHolds(limits.rootMoves, l.first)) << l.depth;
    EXPECT_EQ(moveBits(ttBestMove(tt, pos.hash)), moveBits(stored));
    // The restriction ends with the run; a pointer left set would confine the next search on this
    // context to the same two moves.
    EXPECT_EQ(ctx.rootMoves, nullptr);
}
