// Module AI: iterative deepening for the engine's own move, thinking lines, resignation.
#pragma once

#include <string>

#include "movegen/move.h"

extern int movesOutOfBook;     // engine moves searched without a book move this game
extern int lowScoreCount;      // consecutive final scores below the resign threshold

Move think();                  // the move to play; a legal move whenever one exists
// Appends up to min(n, 20) moves of the principal variation read from the table, each
// followed by a space; the board is left as it was.
void printPV(std::string& line, int n);
// Prints a whole thinking line (depth, score, centiseconds, nodes, then the PV of depth + 5),
// fields separated by a tab or a space as use_tabs_in_post says.
void printThinkingLine(int depth, int score, int centiseconds, unsigned long long nodes);
// Prints the "tellothers Depth: ..." line.
void printTellothersLine(int depth, int score, double seconds);
