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

void clockStart(Clock& c) {
    if (c.running) return;
    c.running = true;
    c.deadline = nowSeconds() + c.remaining;
}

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
            c.deadline = nowSeconds() + c.addSeconds;
            if (!c.running) c.remaining = c.addSeconds;
            break;
        case CONVENTIONAL:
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

}  // namespace

double plannedMoveTime(const Clock& c, double secondsLeft, int bonusMoves, int movesSinceBook, double& bonusPercent) {
    const double r = secondsLeft;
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

void setDeadlines(SearchContext& ctx, double now, double r, double t) {
    ctx.searchDeadline = now + t;
    ctx.easyMoveDeadline = now + 0.5 * t;
    ctx.failLowDeadline = r > 2 * t ? now + 2 * t : ctx.searchDeadline;
}

TimeAllocation allocateTime(SearchContext& ctx, const Clock& c, int bonusMoves, int movesSinceBook) {
    const double now = nowSeconds();
    const double r = clockRemaining(c);
    double bonusPercent = -1;
    const double t = plannedMoveTime(c, r, bonusMoves, movesSinceBook, bonusPercent);
    setDeadlines(ctx, now, r, t);
    return {t, bonusPercent};
}
