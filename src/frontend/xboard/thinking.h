// The xboard lines of a search: thinking lines, the ICS "tellothers" lines and the chat lines of
// the engine's own move (the time allocated, the easy move, the fail-low bonus, the final score).
#pragma once

#include <string>

#include "board/move.h"
#include "frontend/xboard/session.h"
#include "search/clock.h"
#include "search/report.h"

// Appends the moves, each followed by a space, written as xboard reads them in that game.
void appendVariation(std::string& line, const Move* pv, int length, const Position& game);
// A whole thinking line: depth, score, centiseconds, nodes, then the principal variation,
// fields separated by a tab or a space.
std::string thinkingLine(const IterationReport& report, int score, bool tabs, const Position& game);
std::string tellothersLine(const IterationReport& report, int score, const Position& game);
// What the engine's searches print under xboard: a thinking line per iteration while "post" is
// on, then the tellothers line in ICS mode, the score shown times scoreSign (-1 while pondering
// on the opponent's move); and the notes of the engine's own move. The engine must outlive it.
SearchReporter thinkingReporter(Xboard& xb, int scoreSign);
// The lines of a time allocation: the bonus near the book, if any, then the time.
void printAllocation(const TimeAllocation& allocation);
// Stops a running background search, then starts one on the game's position that reports to
// xb.backgroundLines: analysis, or pondering on the opponent's move. A thread that cannot
// start is reported on one line.
void startXboardBackgroundSearch(Xboard& xb, bool analysis);
