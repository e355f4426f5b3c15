// Clocks of both colours and the time allocation of each engine move.
#pragma once

#include <memory>
#include <string_view>

constexpr int CONVENTIONAL = 0;
constexpr int INCREMENTAL = 1;
constexpr int FIXED_PER_MOVE = 2;

struct Clock {
    int mode;
    int movesPerControl;
    int baseSeconds;
    int addSeconds;
    int movesMade;
    double deadline;
    double remaining;
    bool running;
};

extern std::unique_ptr<Clock> whiteClock;
extern std::unique_ptr<Clock> blackClock;
extern double easyMoveDeadline;
extern double failLowDeadline;
// searchDeadline lives with the search (search/search.h).

double nowSeconds();                                  // wall clock, microsecond resolution
std::unique_ptr<Clock> newClock(int mode, int movesPerControl, int baseSeconds, int addSeconds);
Clock& clockOf(int colour);                           // WHITE -> whiteClock, else blackClock
void clockStart(Clock& c);
void clockStop(Clock& c);
void clockMoveDone(Clock& c);
void clockSetRemaining(Clock& c, double seconds);
double clockRemaining(const Clock& c);
void parseLevel(std::string_view line);               // replaces both clocks
void allocateTime();                                  // the three deadlines for the engine's move
