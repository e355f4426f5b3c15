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

// The clocks of a game.
struct Clocks {
    std::unique_ptr<Clock> whiteClock;
    std::unique_ptr<Clock> blackClock;
};

struct SearchContext;

double nowSeconds();                                  // wall clock, microsecond resolution
std::unique_ptr<Clock> newClock(int mode, int movesPerControl, int baseSeconds, int addSeconds);
Clock& clockOf(Clocks& clocks, int colour);          // WHITE -> whiteClock, else blackClock
void clockStart(Clock& c);
void clockStop(Clock& c);
void clockMoveDone(Clock& c);
void clockSetRemaining(Clock& c, double seconds);
double clockRemaining(const Clock& c);
void parseLevel(Clocks& clocks, std::string_view line);  // replaces both clocks
// The context's three deadlines for the engine's move on clock c, with the bonus of the first
// out_of_book_moves moves out of the book (movesOutOfBook counts them, this one included).
void allocateTime(SearchContext& ctx, const Clock& c, int out_of_book_moves, int movesOutOfBook);
