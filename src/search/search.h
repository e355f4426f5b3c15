// Module AI: the alpha-beta search, its score scale and its shared state.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int MATE = 1000000;
constexpr int MATE_THRESHOLD = 800000;
constexpr int INVALID = -2000000;
constexpr int INFINITE_SCORE = 2147473647;
constexpr int FULL_WINDOW_LOW = -2147473648;

extern std::uint64_t nodeCount;          // nodes entered past the stop test
extern std::atomic<bool> stopSearch;     // asks every running search to return
extern bool searchInBackground;          // the background search runs; no clock test
extern std::uint8_t currentIteration;    // foreground iteration; the clock is read from 2 on
extern std::int32_t timeCheckCountdown;  // nodes until the next clock reading
extern double searchDeadline;            // wall-clock time the foreground search stops at

int alphaBeta(int alpha, int beta, int depth, int ply, bool allowNull);
