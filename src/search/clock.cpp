#include "search/clock.h"

#include <sys/time.h>

#include <algorithm>
#include <cmath>

#include "board/types.h"
#include "search/search.h"

double nowSeconds() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1000000.0;
}

double clampedSeconds(double seconds) {
    const double most = static_cast<double>(MAX_CLOCK_SECONDS);
    return std::clamp(seconds, -most, most);
}

std::unique_ptr<Clock> newClock(int mode, int movesPerControl, int baseSeconds, double addSeconds) {
    auto c = std::make_unique<Clock>();
    c->mode = mode;
    c->movesPerControl = movesPerControl;
    c->baseSeconds = baseSeconds;
    c->addSeconds = addSeconds;
    c->movesMade = 0;
    c->remaining = baseSeconds;
    c->deadline = nowSeconds() + baseSeconds;
    c->running = false;
    return c;
}

void setClocks(Clocks& clocks, const TimeControl& control) {
    clocks.whiteClock = newClock(control.mode, control.movesPerControl, control.baseSeconds, control.addSeconds);
    clocks.blackClock = newClock(control.mode, control.movesPerControl, control.baseSeconds, control.addSeconds);
}

Clock& clockOf(Clocks& clocks, int colour) { return colour == WHITE ? *clocks.whiteClock : *clocks.blackClock; }

// Starting a running clock must change nothing: its stored time is stale, and a new deadline made
// from it would give back the time already used.
void clockStart(Clock& c) {
    if (c.running) return;
    c.running = true;
    c.deadline = nowSeconds() + c.remaining;
}

// The stored time goes negative if the deadline has already passed.
void clockStop(Clock& c) {
    if (!c.running) return;
    c.remaining = c.deadline - nowSeconds();
    c.running = false;
}

namespace {

// Adds seconds to the clock: to its deadline, and to its stored time while it is stopped.
void clockAdd(Clock& c, double seconds) {
    c.deadline += seconds;
    if (!c.running) c.remaining += seconds;
}

}  // namespace

void clockMoveDone(Clock& c) {
    c.movesMade += 1;
    switch (c.mode) {
        case INCREMENTAL:
            clockAdd(c, c.addSeconds);
            break;
        case FIXED_PER_MOVE:
            // The allowance replaces what was left, so unspent time is not carried over.
            c.deadline = nowSeconds() + c.addSeconds;
            if (!c.running) c.remaining = c.addSeconds;
            break;
        case CONVENTIONAL:
            // The move is already counted here, so with 40 moves per control the credit comes
            // after moves 40 and 80. The zero test keeps the remainder from dividing by zero.
            if (c.movesPerControl != 0 && c.movesMade % c.movesPerControl == 0) clockAdd(c, c.addSeconds);
            break;
    }
}

void clockSetRemaining(Clock& c, double seconds) {
    c.deadline = nowSeconds() + seconds;
    if (!c.running) c.remaining = seconds;
}

double clockRemaining(const Clock& c) { return c.running ? c.deadline - nowSeconds() : c.remaining; }

namespace {

// Share of the remaining time an incremental control spends on one move.
int incrementalDivisor(double r) {
    if (r < 1) return 100;
    if (r < 5) return 80;
    if (r < 15) return 60;
    if (r <= 1200) return 30;
    return 25;
}

// The most of the time left that a move may plan on a clock that must last for further moves:
// an increment or a new control arrives only after the move.
constexpr double MOST_OF_THE_CLOCK = 0.5;

// A small share of a small clock: half the divisor's share. The allocation's 0.1 s held back
// takes all of that share below about 6 s without an increment.
double smallClockShare(double r) { return r / (2.0 * incrementalDivisor(r)); }

// The plan held to the share of a clock that must last. A fixed time per move is all this
// move's own; a clock already used up has nothing to share, and keeps the mode's plan.
double heldToTheClock(const Clock& c, double r, double t) {
    return c.mode == FIXED_PER_MOVE || !(r > 0) ? t : std::min(t, MOST_OF_THE_CLOCK * r);
}

// The share of r for the move by the clock's mode, with the bonus near the book.
double shareOfTheClock(const Clock& c, double r, int bonusMoves, int movesSinceBook, double& bonusPercent) {
    const int d = incrementalDivisor(r);

    double f = 1;
    const int n = bonusMoves;
    if (movesSinceBook <= n) {
        const double p = static_cast<double>(n + 1 - movesSinceBook) / n;
        bonusPercent = p * 100;
        f = 1 + p;
    }

    double t = 0;
    switch (c.mode) {
        case INCREMENTAL:
            t = (r / d + c.addSeconds - 0.1) * f;
            if (t > r) t = t / f;
            break;
        case CONVENTIONAL: {
            const int k = c.movesMade % c.movesPerControl;
            t = r / (static_cast<double>(c.movesPerControl) + 2 - k) * f;
            if (t > r) t = t / f;
            break;
        }
        case FIXED_PER_MOVE:
            t = c.addSeconds - 0.1;
            break;
    }
    // A clock reading of nan or inf (or a control that divides by zero) would give a deadline
    // that never comes; the engine then moves at once instead of thinking forever.
    if (!std::isfinite(t)) t = 0;
    return t;
}

}  // namespace

double plannedMoveTime(const Clock& c, double secondsLeft, int bonusMoves, int movesSinceBook, double& bonusPercent) {
    const double r = secondsLeft;
    const double t = shareOfTheClock(c, r, bonusMoves, movesSinceBook, bonusPercent);
    return heldToTheClock(c, r, r > 0 ? std::max(t, smallClockShare(r)) : t);
}

void setDeadlines(SearchContext& ctx, double now, double r, double t) {
    ctx.searchDeadline = now + t;
    ctx.easyMoveDeadline = now + 0.5 * t;
    // a fail low may take twice the time, but no more of the clock than a move may plan
    ctx.failLowDeadline = r > 2 * t ? now + std::min(2 * t, std::max(t, MOST_OF_THE_CLOCK * r)) : ctx.searchDeadline;
}

double allocateTime(SearchContext& ctx, const Clock& c, int bonusMoves, int movesSinceBook, double& bonusPercent) {
    const double now = nowSeconds();
    const double r = clockRemaining(c);
    // the share by the clock's mode, changed only where it plans nothing or too much of the clock
    double t = shareOfTheClock(c, r, bonusMoves, movesSinceBook, bonusPercent);
    if (t <= 0 && r > 0) t = smallClockShare(r);
    t = heldToTheClock(c, r, t);
    setDeadlines(ctx, now, r, t);
    return t;
}
