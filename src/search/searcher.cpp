#include "search/searcher.h"

#include <algorithm>
#include <exception>

#include "board/makemove.h"
#include "movegen/legal.h"
#include "search/clock.h"
#include "search/ttable_slots.h"

namespace {

bool waitsForStop(const SearchLimits& limits) { return limits.ponder || limits.infinite; }

// Seconds for the move from the limits' time budget; unlimited without one.
double budgetSeconds(const SearchLimits& limits) {
    if (limits.moveTime != NO_TIME_GIVEN) return limits.moveTime;
    if (limits.timeLeft == NO_TIME_GIVEN) return HUGE_VAL;
    const double r = std::max(0.0, limits.timeLeft);
    Clock c{};
    c.mode = limits.movesToGo > 0 ? CONVENTIONAL : INCREMENTAL;
    c.movesPerControl = limits.movesToGo;
    c.addSeconds = limits.increment;
    c.remaining = r;
    double bonusPercent = -1;
    return std::clamp(plannedMoveTime(c, r, limits.bonusMoves, limits.movesSinceBook, bonusPercent), 0.0, r);
}

Move legalOrNone(Position& pos, Move m) { return m == NO_MOVE ? NO_MOVE : findLegalMove(pos, m); }

bool mayPlay(const SearchLimits& limits, Move m) {
    return limits.rootMoves.count == 0 || listHolds(limits.rootMoves, m);
}

// The move to play: the deepening's, the table's, or else the first the root may play.
Move moveToPlay(const Searcher& s, Position& pos) {
    for (const Move candidate : {s.result.bestMove, ttBestMove(s.tt, pos.hash)}) {
        const Move move = legalOrNone(pos, candidate);
        if (move != NO_MOVE && mayPlay(s.limits, move)) return move;
    }
    MoveList legal;
    legalMoves(pos, legal);
    const MoveList& choices = s.limits.rootMoves.count > 0 ? s.limits.rootMoves : legal;
    return choices.count > 0 ? choices.moves[0] : NO_MOVE;
}

// The reply expected to the move: the last reported variation's, or the table's.
Move expectedReply(const Searcher& s, Position& pos, Move move) {
    const SearchContext& ctx = s.main;
    const bool fromVariation =
        ctx.principalVariationLength >= 2 && moveBits(ctx.principalVariation[0]) == moveBits(move);
    makeMove(pos, move);
    const Move reply = legalOrNone(pos, fromVariation ? ctx.principalVariation[1] : ttBestMove(s.tt, pos.hash));
    unmakeMove(pos);
    return reply;
}

std::uint32_t rootSlot(const Searcher& s) { return ttSlot(s.tt, s.pos->hash); }

// A search kept to some root moves runs without the root's table entry (SearchContext::rootMoves):
// it must not begin with a move the table holds from before, nor leave its restricted result to
// later searches.
void keepRootToItsMoves(Searcher& s) {
    if (s.limits.rootMoves.count == 0) return;
    s.main.rootMoves = &s.limits.rootMoves;
    s.rootEntryAside = ttRead(s.tt, rootSlot(s));
    ttWrite(s.tt, rootSlot(s), TTRecord{});
}

void freeRoot(Searcher& s) {
    if (s.main.rootMoves == nullptr) return;
    s.main.rootMoves = nullptr;
    ttWrite(s.tt, rootSlot(s), s.rootEntryAside);
}

void runSearch(Searcher& s) {
    SearchContext& ctx = s.main;
    Position& pos = *s.pos;
    const SearchLimits& limits = s.limits;
    const bool limited = s.strength.elo != FULL_STRENGTH && limits.choosesMove;
    if (limits.ownMove && !limited) {
        MoveList legal;
        legalMoves(pos, legal);
        s.result = think(ctx, pos, legal, s.reporter);
    } else {
        Deepening plan{true, limits.depth};
        plan.reporter = s.reporter;
        plan.mateLimit = limits.mate;
        plan.lines = limits.lines;
        // a node limit is kept exactly by one thread; helpers would go on storing the first line's
        // root while a further one is searched
        plan.parallel = !limits.oneThread && limits.nodes == UINT64_MAX && limits.lines <= 1;
        s.result = limited ? weakenedDeepening(s.strength, ctx, pos, plan, s.started,
                                               limits.ownMove ? ctx.searchDeadline : s.deadline)
                           : deepen(ctx, pos, plan, s.started);
    }
    s.finished = true;
    if (s.reporter != nullptr && s.reporter->done) s.reporter->done();
}

// Sets the search up to run: the limits, the stop flag, the clock, the root.
void prepare(Searcher& s, Position& pos, const SearchLimits& limits, const SearchReporter* reporter) {
    s.limits = limits;
    s.reporter = reporter;
    s.pos = &pos;
    s.result = {0, NO_MOVE};
    s.finished = false;
    s.main.stopSearch = false;
    s.main.nodeLimit = limits.nodes;
    s.main.completedIterations = 0;
    if (limits.ownMove && limits.ownClock != nullptr) {
        TimeAllocation given{0, -1};
        given.seconds = allocateTime(s.main, *limits.ownClock, limits.bonusMoves, limits.movesSinceBook,
                                     given.bonusPercent);
        if (reporter != nullptr && reporter->timeAllocated) reporter->timeAllocated(given);
    }
    s.started = nowSeconds();
    s.deadline = s.started + budgetSeconds(limits);
    keepRootToItsMoves(s);
}

// After the search has ended: a search that chooses a move gives it, and the root is free again.
SearchOutcome conclude(Searcher& s) {
    s.main.nodeLimit = UINT64_MAX;
    SearchOutcome outcome;
    if (s.limits.choosesMove) {
        outcome.move = moveToPlay(s, *s.pos);
        outcome.score = s.result.lastScore;
        if (outcome.move != NO_MOVE) outcome.reply = expectedReply(s, *s.pos, outcome.move);
    }
    freeRoot(s);
    return outcome;
}

SearchOutcome join(Searcher& s) {
    if (!s.thread.joinable()) return {};
    s.thread.join();
    return conclude(s);
}

}  // namespace

Searcher::~Searcher() { searchStop(*this); }

void setSearchThreads(Searcher& s, int threads) {
    s.helpers.threads = threads;
    if (s.main.pawns.count > 0) makeHelpers(s.helpers, s.tt, threads, s.main.pawns.count);
}

bool searchStart(Searcher& s, Position& pos, const SearchLimits& limits, const SearchReporter* reporter) {
    searchStop(s);  // there is never more than one search
    prepare(s, pos, limits, reporter);
    // With memory short the thread may not start; the engine goes on without this search rather
    // than end mid-game.
    try {
        s.thread = std::thread([&s] { runSearch(s); });
    } catch (const std::exception&) {
        freeRoot(s);
        s.main.nodeLimit = UINT64_MAX;
        return false;
    }
    return true;
}

SearchOutcome searchStop(Searcher& s) {
    if (s.thread.joinable()) {
        raiseSearchStops(s.helpers, s.main.stopSearch);
    }
    return join(s);
}

SearchOutcome searchWait(Searcher& s) { return join(s); }

SearchOutcome searchRun(Searcher& s, Position& pos, const SearchLimits& limits, const SearchReporter* reporter) {
    if (searchStart(s, pos, limits, reporter)) return searchWait(s);
    prepare(s, pos, limits, reporter);
    runSearch(s);
    return conclude(s);
}

void searchPonderhit(Searcher& s) {
    s.limits.ponder = false;
    s.deadline = nowSeconds() + budgetSeconds(s.limits);
}

void searchEndSoon(Searcher& s) {
    if (!waitsForStop(s.limits)) return;
    s.limits.ponder = s.limits.infinite = false;
    s.deadline = nowSeconds();
}

bool searchRunning(const Searcher& s) { return s.thread.joinable(); }

bool searchDue(const Searcher& s) {
    if (!searchRunning(s) || waitsForStop(s.limits)) return false;
    return s.finished || (nowSeconds() >= s.deadline && s.main.completedIterations > 0);
}

double searchWakeTime(const Searcher& s) {
    if (waitsForStop(s.limits)) return HUGE_VAL;
    return std::max(s.deadline, nowSeconds() + 0.001);
}
