#include "search/clock.h"

#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "board/fen.h"
#include "board/output.h"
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

// Reads a line left to right: space-separated tokens (a run of spaces is one separator), or
// the plain text up to a given character.
struct LineReader {
    std::string_view text;
    std::size_t pos = 0;

    std::string_view until(char stop) {
        const std::size_t start = pos;
        while (pos < text.size() && text[pos] != stop) ++pos;
        return text.substr(start, pos - start);
    }
    std::string_view nextToken() {
        while (pos < text.size() && text[pos] == ' ') ++pos;
        return until(' ');
    }
};

// Clock fields are 32-bit: a time control beyond that range is held at its end.
int clampToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

}  // namespace

void parseLevel(Clocks& clocks, std::string_view line) {
    LineReader reader{line};
    reader.nextToken();  // the command word
    const int mps = std::clamp(readLenientInt(reader.nextToken()), 0, MAX_MOVES_PER_CONTROL);
    long long base;
    if (line.find(':', reader.pos) != std::string_view::npos) {
        const long long minutes = readLenientInt(reader.until(':'));
        ++reader.pos;  // the colon
        const long long seconds = readLenientInt(reader.until(' '));
        base = 60 * minutes + seconds;
    } else {
        base = 60LL * readLenientInt(reader.nextToken());
    }
    const double inc = clampedSeconds(readLenientDouble(reader.nextToken()));
    const int baseSeconds = clampToInt(std::clamp<long long>(base, -MAX_CLOCK_SECONDS, MAX_CLOCK_SECONDS));

    int mode = INCREMENTAL, movesPerControl = 0;
    double addSeconds = inc;
    if (inc == 0 && mps != 0) {
        mode = CONVENTIONAL;
        movesPerControl = mps;
        addSeconds = baseSeconds;
    }
    clocks.whiteClock = newClock(mode, movesPerControl, baseSeconds, addSeconds);
    clocks.blackClock = newClock(mode, movesPerControl, baseSeconds, addSeconds);
}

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
double shareOfTheClock(const Clock& c, double r, int out_of_book_moves, int movesOutOfBook, double& bonusPercent) {
    const int d = incrementalDivisor(r);

    double f = 1;
    const int n = out_of_book_moves;
    if (movesOutOfBook <= n) {
        const double p = static_cast<double>(n + 1 - movesOutOfBook) / n;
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

double plannedMoveTime(const Clock& c, double r, int out_of_book_moves, int movesOutOfBook, double& bonusPercent) {
    const double t = shareOfTheClock(c, r, out_of_book_moves, movesOutOfBook, bonusPercent);
    return heldToTheClock(c, r, r > 0 ? std::max(t, smallClockShare(r)) : t);
}

void setDeadlines(SearchContext& ctx, double now, double r, double t) {
    ctx.searchDeadline = now + t;
    ctx.easyMoveDeadline = now + 0.5 * t;
    // a fail low may take twice the time, but no more of the clock than a move may plan
    ctx.failLowDeadline = r > 2 * t ? now + std::min(2 * t, std::max(t, MOST_OF_THE_CLOCK * r)) : ctx.searchDeadline;
}

void allocateTime(SearchContext& ctx, const Clock& c, int out_of_book_moves, int movesOutOfBook) {
    const double now = nowSeconds();
    const double r = clockRemaining(c);
    double bonusPercent = -1;
    // the share by the clock's mode, changed only where it plans nothing or too much of the clock
    double t = shareOfTheClock(c, r, out_of_book_moves, movesOutOfBook, bonusPercent);
    if (t <= 0 && r > 0) t = smallClockShare(r);
    t = heldToTheClock(c, r, t);
    if (bonusPercent >= 0) printLine("(search time bonus near book, " + formatDouble(bonusPercent) + "%)");
    setDeadlines(ctx, now, r, t);
    printLine("Time allocated: " + formatDouble(t));
}
