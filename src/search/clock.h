// Clocks of both colours and the time allocation of each engine move.
#pragma once

#include <memory>

constexpr int CONVENTIONAL = 0;
constexpr int INCREMENTAL = 1;
constexpr int FIXED_PER_MOVE = 2;

struct Clock {
    int mode;
    int movesPerControl;
    int baseSeconds;
    double addSeconds;    // an increment may be a fraction of a second
    int movesMade;
    double deadline;
    double remaining;
    bool running;
};

// The clocks of a game.
struct Clocks {
    std::unique_ptr<Clock> whiteClock;
    std::unique_ptr<Clock> blackClock;
};

// A time control, as new clocks start from it.
struct TimeControl {
    int mode;
    int movesPerControl;
    int baseSeconds;
    double addSeconds;
};

struct SearchContext;

double nowSeconds();                                  // wall clock, microsecond resolution
// Longest time a clock holds and a move may be given: a longer reading or control is held at
// it, so that no deadline lies beyond the reach of a 32-bit count of seconds.
constexpr long long MAX_CLOCK_SECONDS = 1000000;
constexpr int MAX_MOVES_PER_CONTROL = 1000000;
double clampedSeconds(double seconds);               // held to +-MAX_CLOCK_SECONDS
std::unique_ptr<Clock> newClock(int mode, int movesPerControl, int baseSeconds, double addSeconds);
// Replaces both clocks by new ones of that control.
void setClocks(Clocks& clocks, const TimeControl& control);
Clock& clockOf(Clocks& clocks, int colour);          // WHITE -> whiteClock, else blackClock
void clockStart(Clock& c);
void clockStop(Clock& c);
void clockMoveDone(Clock& c);
void clockSetRemaining(Clock& c, double seconds);
double clockRemaining(const Clock& c);
// The time for the engine's move on clock c with secondsLeft on it: the share of that time, with
// the bonus of the first bonusMoves moves out of the book (movesSinceBook counts the moves searched
// since the book, this one included), whose per cent it puts into bonusPercent (else leaves it).
// At least a small share of a small clock, and never more than half of a clock that must last
// for further moves.
double plannedMoveTime(const Clock& c, double secondsLeft, int bonusMoves, int movesSinceBook, double& bonusPercent);
// The context's three deadlines for a move given t seconds from now, with r seconds on the clock.
void setDeadlines(SearchContext& ctx, double now, double r, double t);

// The context's three deadlines for the engine's move on clock c, with the bonus of the first
// bonusMoves moves out of the book (movesSinceBook counts them, this one included): the share
// by the clock's mode, raised to a small share where it plans no time, and never more than half
// of a clock that must last for further moves. Returns the seconds given; the bonus's per cent
// goes into bonusPercent as plannedMoveTime puts it.
double allocateTime(SearchContext& ctx, const Clock& c, int bonusMoves, int movesSinceBook, double& bonusPercent);
