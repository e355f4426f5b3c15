#include "search/strength.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "search/clock.h"

namespace {

struct LevelRow {
    int elo;
    Weakening weakening;
};

// Found by games against stockfish limited to the same UCI_Elo at 40 moves in one minute
// (scripts/games/strength.py; the results are in doc/performance.md). Rising by rating. The
// engine's own search is below 2000 in these games even at full strength, so the top row searches
// with the stronger configuration, which within its clock alone scored 71% against 2000.
constexpr std::array<LevelRow, 3> levelTable{{
    {1400, {20000, 4, 80, false}},
    {1700, {150000, 3, 40, false}},
    {2000, {1500000, 2, 10, true}},
}};

// A line of an iteration: its first move and its score.
struct SeenLine {
    Move move;
    int score;
};

// The lines of the deepest iteration that showed all of them (a stop may cut the last one short).
struct LinesSeen {
    std::vector<SeenLine> current;  // of the iteration being reported
    std::vector<SeenLine> chosen;   // of the deepest one with the most lines

    void add(const IterationReport& report) {
        if (report.line <= 1) current.clear();
        current.push_back({report.pv[0], report.score});
        if (current.size() >= chosen.size()) chosen = current;
    }
};

// Enough for the first iterations, whatever the clock says: a mate in one is always seen.
constexpr std::uint64_t LEAST_NODES = 1000;

}  // namespace

Weakening weakeningFor(int elo) {
    std::size_t row = 0;  // the last row at or below the rating, else the first
    while (row + 1 < levelTable.size() && levelTable[row + 1].elo <= elo) ++row;
    const Weakening a = levelTable[row].weakening;
    if (row + 1 == levelTable.size() || elo <= levelTable[row].elo) return a;
    const Weakening b = levelTable[row + 1].weakening;
    const double t = static_cast<double>(elo - levelTable[row].elo) / (levelTable[row + 1].elo - levelTable[row].elo);
    // nodes grow by a factor for each step of rating, the margin shrinks evenly
    const double nodes =
        std::exp(std::log(static_cast<double>(a.nodes)) * (1 - t) + std::log(static_cast<double>(b.nodes)) * t);
    const long margin = std::lround(a.margin * (1 - t) + b.margin * t);
    return {static_cast<std::uint64_t>(nodes), a.lines, static_cast<int>(margin), a.stronger};
}

DeepeningResult weakenedDeepening(Strength& strength, SearchContext& ctx, Position& pos, Deepening plan, double start,
                                  double deadline) {
    const Weakening level = weakeningFor(strength.elo);
    const SearchReporter* const outer = plan.reporter;
    LinesSeen seen;
    SearchReporter collect;
    // the interface sees the best line of each iteration, as from a search of one line
    collect.iteration = [&](const IterationReport& report) {
        if (report.pvLength > 0) seen.add(report);
        if (report.line <= 1 && outer != nullptr && outer->iteration) {
            IterationReport best = report;
            best.line = 0;
            outer->iteration(best);
        }
        // the search reads only its stop flag: a request for the move now ends it once a line is seen
        if (ctx.moveNow) ctx.stopSearch = true;
    };
    if (outer != nullptr) collect.note = outer->note;
    plan.reporter = &collect;
    plan.lines = level.lines;
    plan.parallel = false;
    plan.mateLimit = std::max(plan.mateLimit, 1);  // a mate in one needs no deeper look
    const double inTime = std::max(0.0, deadline - nowSeconds()) * strength.nodesPerSecond;
    const std::uint64_t budget = inTime < static_cast<double>(level.nodes)
                                     ? std::max(LEAST_NODES, static_cast<std::uint64_t>(inTime))
                                     : level.nodes;
    ctx.nodeLimit = std::min(ctx.nodeLimit, budget);
    const DeepeningResult full = deepen(ctx, pos, plan, start);
    const double seconds = nowSeconds() - start;
    if (seconds > 0.01) strength.nodesPerSecond = static_cast<double>(ctx.nodeCount) / seconds;
    if (seen.chosen.empty() || mateInMoves(seen.chosen.front().score) > 0) return full;
    std::uniform_int_distribution<int> share(0, level.margin);
    SeenLine played = seen.chosen.front();
    int playedValue = played.score + share(strength.dice);
    for (std::size_t i = 1; i < seen.chosen.size(); ++i) {
        const SeenLine& line = seen.chosen[i];
        if (mateInMoves(line.score) < 0) continue;  // a mate against is no line to play
        const int value = line.score + share(strength.dice);
        if (value > playedValue) {
            played = line;
            playedValue = value;
        }
    }
    return {played.score, played.move};
}
