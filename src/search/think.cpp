#include "search/think.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "board/makemove.h"
#include "movegen/generate.h"
#include "movegen/legal.h"
#include "search/clock.h"
#include "search/helpers.h"
#include "search/ttable_slots.h"

namespace {

constexpr int ALWAYS_STARTED_ITERATIONS = 3;
constexpr int ASPIRATION = 50;
constexpr int WIDEST_HELPER_WIDENING = 1000;  // beyond it a helper searches the full window

void tell(const SearchReporter* reporter, SearchNote note) {
    if (reporter != nullptr && reporter->note) reporter->note(note);
}

// The depth of the easy-move test's searches, or 0 where there is no test: too little time.
int easyMoveDepth(const SearchContext& ctx) {
    const double r = ctx.searchDeadline - nowSeconds();
    if (r <= 1) return 0;
    return r > 10 ? 5 : r > 5 ? 4 : 3;
}

// The easy-move test on its root scores: an easy move stands out by easy_move_delta, and gets
// the shorter deadline.
void concludeEasyMoveTest(SearchContext& ctx, const RootScores& test, const SearchReporter* reporter) {
    const std::uint32_t count = test.moves.count;
    std::uint32_t bestIndex = 0;
    for (std::uint32_t i = 1; i < count; ++i)
        if (test.scores[i] > test.scores[bestIndex]) bestIndex = i;
    bool easy = true;
    for (std::uint32_t i = 0; i < count; ++i)
        if (i != bestIndex && static_cast<long long>(test.scores[bestIndex]) - test.scores[i] < ctx.params.easy_move_delta)
            easy = false;
    if (easy) {
        tell(reporter, SearchNote::EASY_MOVE);
        ctx.searchDeadline = ctx.easyMoveDeadline;
    }
}

// The position to move in occurred before in the game: its table entries may hold scores
// of a repetition, so they are dropped.
void clearTableOnRepeatedPosition(SearchContext& ctx, const Position& pos) {
    if (keyOccurrences(pos, pos.hash_stack.size(), 1) > 0) ttClear(ctx.tt);
}

// The aspiration window around the last score, then the full window. A helper (widest > 0)
// first widens the side its score fell out of, four times as far each time up to widest, so that
// threads whose scores fall do not all search the same depth with the full window at once.
int aspirationSearch(SearchContext& ctx, Position& pos, int depth, int lastScore, int widest) {
    long long low = static_cast<long long>(lastScore) - ASPIRATION;
    long long high = static_cast<long long>(lastScore) + ASPIRATION;
    for (long long widening = 4 * ASPIRATION;; widening *= 4) {
        const int score = alphaBeta(ctx, pos, static_cast<int>(low), static_cast<int>(high), depth, 1, true);
        if (ctx.stopSearch || (score > low && score < high)) return score;
        if (widening > widest) break;
        if (score <= low)
            low = static_cast<long long>(score) - widening;
        else
            high = static_cast<long long>(score) + widening;
    }
    return alphaBeta(ctx, pos, FULL_WINDOW_LOW, INFINITE_SCORE, depth, 1, true);
}

// One iteration: the full window, or first the aspiration window around the last score.
int searchIteration(SearchContext& ctx, Position& pos, const Deepening& plan, int depth, int lastScore) {
    if (!plan.background) {
        ctx.nodeCount = 0;
        ctx.currentIteration = static_cast<std::uint8_t>(depth);
        return alphaBeta(ctx, pos, FULL_WINDOW_LOW, INFINITE_SCORE, depth, 1, true);
    }
    return aspirationSearch(ctx, pos, depth, lastScore, plan.helper != nullptr ? WIDEST_HELPER_WIDENING : 0);
}

// Whether the next iteration starts: the engine's own move starts its first three whatever
// the clock says, and after the first none once the move is asked for.
bool startsIteration(const SearchContext& ctx, const Deepening& plan, int depth) {
    if (plan.background) return !ctx.stopSearch;
    if (ctx.moveNow && depth > 1) return false;
    return !(nowSeconds() >= ctx.searchDeadline && depth > ALWAYS_STARTED_ITERATIONS);
}

// A move read from the table that other threads write is played only if it is legal here.
bool playableTableMove(SearchContext& ctx, Position& pos, Move m) {
    return m != NO_MOVE && (!tableShared(ctx) || (isGeneratedMove(pos, m) && isLegalMove(pos, m)));
}

// Reports a completed iteration with the principal variation of depth + 5.
void reportIterationLine(SearchContext& ctx, Position& pos, const Deepening& plan, int depth, int score, double start,
                         std::uint64_t nodes) {
    if (plan.reporter == nullptr || !plan.reporter->iteration) return;
    reportLine(ctx, pos, *plan.reporter, depth, score, nowSeconds() - start, nodes, 0);
}

// Reports a completed iteration with the principal variation last read.
void showLine(const SearchContext& ctx, const Deepening& plan, int depth, int score, double start, std::uint64_t nodes) {
    if (plan.reporter == nullptr || !plan.reporter->iteration) return;
    plan.reporter->iteration(IterationReport{depth, score, nodes, nowSeconds() - start, ctx.principalVariation.data(),
                                             ctx.principalVariationLength, 0});
}

// One of the lines an iteration shows.
struct ShownLine {
    int score;
    TTRecord root;  // the root's entry after the line's search
    std::array<Move, PV_LIMIT> pv;
    int pvLength;
};

ShownLine shownLine(SearchContext& ctx, Position& pos, int depth, int score, std::uint32_t root) {
    readPrincipalVariation(ctx, pos, depth + 5);
    return {score, ttRead(ctx.tt, root), ctx.principalVariation, ctx.principalVariationLength};
}

// The list without the move.
void removeMove(MoveList& list, Move m) {
    for (std::uint32_t i = 0; i < list.count; ++i)
        if (moveBits(list.moves[i]) == moveBits(m)) list.moves[i--] = list.moves[--list.count];
}

// The iteration's best lines after its first (score): each further one searched on the full
// window with the root kept from the first moves of the lines before it, until plan.lines are
// found or the search is stopped. All are reported best first, and the root's entry is the best
// line's, so that the next iteration and the move played follow it. Returns its score.
int showBestLines(SearchContext& ctx, Position& pos, const Deepening& plan, int depth, int score, double start) {
    const std::uint32_t root = ttSlot(ctx.tt, pos.hash);
    std::vector<ShownLine> lines{shownLine(ctx, pos, depth, score, root)};
    const MoveList* const allowed = ctx.rootMoves;
    MoveList unshown;
    if (allowed != nullptr)
        unshown = *allowed;
    else
        legalMoves(pos, unshown);
    Move shown = ttBestMove(ctx.tt, pos.hash);
    while (static_cast<int>(lines.size()) < plan.lines && shown != NO_MOVE && !ctx.stopSearch) {
        removeMove(unshown, shown);
        if (unshown.count == 0) break;
        ctx.rootMoves = &unshown;
        ttWrite(ctx.tt, root, TTRecord{});
        const int lineScore = alphaBeta(ctx, pos, FULL_WINDOW_LOW, INFINITE_SCORE, depth, 1, true);
        shown = ttBestMove(ctx.tt, pos.hash);
        if (!ctx.stopSearch && shown != NO_MOVE) lines.push_back(shownLine(ctx, pos, depth, lineScore, root));
    }
    ctx.rootMoves = allowed;
    std::stable_sort(lines.begin(), lines.end(), [](const ShownLine& a, const ShownLine& b) { return a.score > b.score; });
    ttWrite(ctx.tt, root, lines.front().root);
    if (plan.reporter != nullptr && plan.reporter->iteration) {
        const double seconds = nowSeconds() - start;
        for (std::size_t i = 0; i < lines.size(); ++i)
            plan.reporter->iteration(IterationReport{depth, lines[i].score, ctx.nodeCount, seconds, lines[i].pv.data(),
                                                     lines[i].pvLength, static_cast<int>(i) + 1});
    }
    // the variation the move played follows is the last one read
    const ShownLine& best = lines.front();
    std::copy(best.pv.begin(), best.pv.end(), ctx.principalVariation.begin());
    ctx.principalVariationLength = best.pvLength;
    return best.score;
}

// After an iteration's line: the fail-low test on its score and the mate limit. True if the
// deepening ends with it.
bool concludeIteration(SearchContext& ctx, const Deepening& plan, int depth, int score, DeepeningResult& result) {
    if (!plan.background && depth > 9 && static_cast<long long>(result.lastScore) - score > ctx.params.fail_low_threshold) {
        tell(plan.reporter, SearchNote::FAIL_LOW_BONUS);
        ctx.searchDeadline = ctx.failLowDeadline;
    }
    result.lastScore = score;
    const int mate = mateInMoves(score);
    return plan.mateLimit > 0 && mate > 0 && mate <= plan.mateLimit;
}

// The iterations from `from` on that helpers completed first, taken in order as the main
// thread's own would be: the result, the line (the helper's variation and score, the nodes of
// every thread), the deadlines. `reached` becomes the deepest taken; true if the deepening ends
// with one.
bool takeHelperIterations(SearchContext& ctx, Position& pos, const Deepening& plan, SearchLead& lead, int from,
                          double start, std::uint64_t helpersBefore, DeepeningResult& result, int& reached) {
    for (int depth = from; depth <= LAST_ITERATION; ++depth) {
        const LeadIteration taken = helperIteration(lead, depth);
        if (!taken.completed) continue;
        reached = depth;
        if (playableTableMove(ctx, pos, taken.move)) {
            result.bestMove = taken.move;
            // the next iteration begins with the move, whichever thread stored the root last
            ttStore(ctx.tt, pos.hash, static_cast<std::int8_t>(depth), EXACT, taken.score, taken.move);
        }
        ctx.completedIterations = depth;
        std::copy(taken.pv.begin(), taken.pv.end(), ctx.principalVariation.begin());
        ctx.principalVariationLength = taken.pvLength;
        showLine(ctx, plan, depth, taken.score, start, searchedNodes(ctx) - helpersBefore);
        if (concludeIteration(ctx, plan, depth, taken.score, result)) return true;
    }
    return false;
}

// The context's helpers once they are started for this deepening, or null if it runs alone.
// With a shared test, the helpers take their share of its searches before they deepen.
HelperPool* startHelpersOf(SearchContext& ctx, Position& pos, const Deepening& plan, RootScores* test = nullptr) {
    if (ctx.helpers == nullptr) return nullptr;
    const int threads = plan.parallel ? ctx.helpers->threads : 1;
    // the clock alone ends the engine's own move
    const int lastIteration = plan.background ? plan.lastIteration : LAST_ITERATION + 1;
    return startHelpers(*ctx.helpers, ctx, pos, lastIteration, threads, test) > 0 ? ctx.helpers : nullptr;
}

}  // namespace

std::uint64_t searchedNodes(const SearchContext& ctx) {
    return ctx.nodeCount + (ctx.helpers != nullptr ? helperNodes(*ctx.helpers) : 0);
}

void scoreRootMoves(RootScores& shared, SearchContext& ctx, Position& pos) {
    for (std::uint32_t i = shared.next++; i < shared.moves.count; i = shared.next++) {
        makeMove(pos, shared.moves.moves[i]);
        shared.scores[i] = -alphaBeta(ctx, pos, FULL_WINDOW_LOW, INFINITE_SCORE, shared.depth, 2, true);
        unmakeMove(pos);
        ++shared.done;
    }
}

namespace {

// The deepening with the helpers already started for it (null: none), which search the easy-move
// test's moves where there is one: its result is taken before the first iteration that starts
// after the last of them is scored.
DeepeningResult deepenWith(SearchContext& ctx, Position& pos, const Deepening& plan, double start,
                           HelperPool* const helpers, RootScores* easyMoveTest = nullptr) {
    ctx.searchInBackground = plan.background;
    if (plan.background && plan.helper == nullptr) ctx.nodeCount = 0;  // a helper's counts from its start
    // the threads of a search on several keep to the depth the first of them completed
    SearchLead* const lead = plan.helper != nullptr ? plan.helper->lead : helpers != nullptr ? &helpers->lead : nullptr;
    const int runner = plan.helper != nullptr ? plan.helper->index : 0;
    DeepeningResult result{0, NO_MOVE};
    int completed = 0;
    for (int i = 1; i <= plan.lastIteration; ++i) {
        if (easyMoveTest != nullptr && easyMoveTest->done == easyMoveTest->moves.count) {
            concludeEasyMoveTest(ctx, *easyMoveTest, plan.reporter);
            easyMoveTest = nullptr;
        }
        if (!startsIteration(ctx, plan, i)) break;
        // Below a depth the interface asked for, a helper leaves out the depths of its pattern,
        // so that all threads meet at that depth, the one to be shown. Without one, every depth is
        // shown as it is reached, and each thread works on the next to be shown.
        if (plan.helper != nullptr && i < plan.lastIteration && plan.lastIteration < LAST_ITERATION &&
            helperSkipsIteration(plan.helper->index, i))
            continue;
        // a foreground line counts the nodes of its own iteration, the helpers' among them
        const std::uint64_t helpersBefore = helpers == nullptr || plan.background ? 0 : helperNodes(*helpers);
        const bool searched = lead == nullptr || iterationStarts(*lead, runner, i);
        int score = searched ? searchIteration(ctx, pos, plan, i, result.lastScore) : 0;
        Move move = ttBestMove(ctx.tt, pos.hash);
        if (lead != nullptr) {
            LeadIteration line{searched && !ctx.stopSearch, score, move};
            if (line.completed) {
                // other threads store at the root too: the move is the one its variation begins with
                readPrincipalVariation(ctx, pos, i + 5);
                if (ctx.principalVariationLength > 0) move = line.move = ctx.principalVariation[0];
                line.pv = ctx.principalVariation;
                line.pvLength = ctx.principalVariationLength;
            }
            if (iterationEnds(*lead, runner, i, line)) {
                // another thread was first: on beyond its iterations, which the main thread takes
                if (runner != 0) continue;
                if (takeHelperIterations(ctx, pos, plan, *lead, i, start, helpersBefore, result, completed)) break;
                i = std::max(i, completed);
                continue;
            }
        }
        if (ctx.stopSearch) continue;  // an interrupted iteration is discarded
        if (plan.lines > 1) {
            score = showBestLines(ctx, pos, plan, i, score, start);
            move = ttBestMove(ctx.tt, pos.hash);
        }
        if (playableTableMove(ctx, pos, move)) result.bestMove = move;
        ctx.completedIterations = i;
        completed = i;
        if (plan.helper != nullptr) reportIteration(*plan.helper, i);
        if (lead != nullptr)
            showLine(ctx, plan, i, score, start, searchedNodes(ctx) - helpersBefore);
        else if (plan.lines <= 1)
            reportIterationLine(ctx, pos, plan, i, score, start, searchedNodes(ctx) - helpersBefore);
        if (concludeIteration(ctx, plan, i, score, result)) break;
    }
    if (helpers != nullptr) {
        stopHelpers(*helpers);
        // a helper may have completed a deeper iteration while this thread ended its own
        takeHelperIterations(ctx, pos, plan, *lead, completed + 1, start, 0, result, completed);
        ctx.busyNodes = nullptr;
    }
    ctx.searchInBackground = false;
    return result;
}

}  // namespace

DeepeningResult deepen(SearchContext& ctx, Position& pos, const Deepening& plan, double start) {
    return deepenWith(ctx, pos, plan, start, startHelpersOf(ctx, pos, plan));
}

void readPrincipalVariation(SearchContext& ctx, Position& pos, int n) {
    const int limit = std::min(n, PV_LIMIT);
    int count = 0;
    for (Move m = ttBestMove(ctx.tt, pos.hash); count < limit && isGeneratedMove(pos, m) && isLegalMove(pos, m);
         m = ttBestMove(ctx.tt, pos.hash)) {
        ctx.principalVariation[count++] = m;
        makeMove(pos, m);
    }
    ctx.principalVariationLength = count;
    while (count-- > 0) unmakeMove(pos);
}

void reportLine(SearchContext& ctx, Position& pos, const SearchReporter& reporter, int depth, int score,
                double seconds, std::uint64_t nodes, int line) {
    readPrincipalVariation(ctx, pos, depth + 5);
    reporter.iteration(
        IterationReport{depth, score, nodes, seconds, ctx.principalVariation.data(), ctx.principalVariationLength, line});
}

int mateInMoves(int score) {
    if (score > MATE_THRESHOLD) return (MATE - score + 1) / 2;
    if (score < -MATE_THRESHOLD) return -((MATE + score) / 2);
    return 0;
}

DeepeningResult think(SearchContext& ctx, Position& pos, const MoveList& legal, const SearchReporter* reporter) {
    Deepening plan{false, LAST_ITERATION};
    plan.reporter = reporter;
    const bool parallel = ctx.helpers != nullptr && ctx.helpers->threads > 1;
    RootScores alone;
    RootScores& test = parallel ? ctx.helpers->rootScores : alone;
    test.depth = easyMoveDepth(ctx);
    test.moves = legal;
    test.next = test.done = 0;
    // With helper threads the table is cleared first, and they search the easy-move test's moves
    // while this thread deepens at once; the test's result moves the deadline once it is in.
    if (parallel) clearTableOnRepeatedPosition(ctx, pos);
    HelperPool* const helpers = parallel ? startHelpersOf(ctx, pos, plan, test.depth > 0 ? &test : nullptr) : nullptr;
    // 5. The test's searches read the clock with the previous move's iteration number; a stop
    // they raise is cleared, so that the deepening still completes its first iteration.
    if (helpers == nullptr && test.depth > 0) {
        scoreRootMoves(test, ctx, pos);
        concludeEasyMoveTest(ctx, test, reporter);
    }
    ctx.stopSearch = false;
    // 6.
    const double start = nowSeconds();
    // 7.
    if (!parallel) clearTableOnRepeatedPosition(ctx, pos);
    // 8. iterative deepening
    return deepenWith(ctx, pos, plan, start, helpers, helpers != nullptr && test.depth > 0 ? &test : nullptr);
}
