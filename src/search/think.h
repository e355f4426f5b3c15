// Module AI: the iterative deepening every search runs, the engine's own move, thinking lines.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "board/move.h"
#include "board/position.h"
#include "search/search.h"

struct HelperReport;

// What one deepening differs in. The engine's own move reads the clock, counts nodes per
// iteration and searches the full window; a background search (pondering, analysis, bench)
// stops only on its stop flag, counts nodes over the whole search and searches an aspiration
// window around the last score first.
struct Deepening {
    bool background;     // no clock test, aspiration windows, one node count
    int scoreSign;       // thinking lines show score * scoreSign (-1: pondering on the opponent's move)
    int lastIteration;   // 99, or 7 for the benchmark, or a depth the interface asked for
    bool uciLines = false;  // each iteration prints its "info depth" line, whatever "post" says
    int mateLimit = 0;      // the deepening ends once a mate in at most this many moves is found
    bool parallel = true;   // the context's helper threads search beside it, if it has any
    HelperReport* helper = nullptr;  // a helper's deepening: the depths it leaves out, what it reports
    // Called on the searching thread after each completed iteration, with its depth and score.
    std::function<void(int, int)> afterIteration = nullptr;
};

struct DeepeningResult {
    int lastScore;       // score of the last completed iteration
    Move bestMove;       // the table's move after the last completed iteration, or 0
};

constexpr int LAST_ITERATION = 99;
constexpr int BENCH_ITERATIONS = 7;

// Iterations 1, 2, ... up to plan.lastIteration, each printing its thinking line (times from
// start) when the context posts; an iteration the stop cut short is discarded. With helper
// threads, they search from the first iteration to the end of the last, the lines count their
// nodes too, and the result is that of the deepest iteration any thread completed (this
// context's own on equal depth); a helper that completes the last iteration ends the search.
DeepeningResult deepen(SearchContext& ctx, Position& pos, const Deepening& plan, double start);

struct ThinkResult {
    Move move;           // one of the legal moves
    int score;           // the last score, as printed
};

// The engine's own search with the deadlines allocateTime gave: the easy-move test, the
// deepening, and the final score line. legal holds the position's legal moves (two or more).
ThinkResult think(SearchContext& ctx, Position& pos, const MoveList& legal);
// The nodes of the context's search and of its helpers.
std::uint64_t searchedNodes(const SearchContext& ctx);
// The context's principal variation: up to min(n, 20) moves read from the table by playing
// them out, as long as each is a legal move; the board is left as it was.
void readPrincipalVariation(SearchContext& ctx, Position& pos, int n);
// Appends the principal variation readPrincipalVariation reads, each move followed by a space.
void printPV(SearchContext& ctx, Position& pos, std::string& line, int n);
// Prints a whole thinking line (depth, score, centiseconds, nodes, then the PV of depth + 5),
// fields separated by a tab or a space as use_tabs_in_post says.
void printThinkingLine(SearchContext& ctx, Position& pos, int depth, int score, int centiseconds,
                       unsigned long long nodes);
// Moves to the mate a score announces: positive when the side to move mates, negative when
// it is mated, 0 for a score that is no mate.
int mateInMoves(int score);
// Prints UCI's iteration line: depth, the line's number where one is given (several are shown),
// score as "cp X" or "mate N", nodes, nodes per second, milliseconds since the search began, then
// the principal variation of depth + 5.
void printUciInfo(SearchContext& ctx, Position& pos, int depth, int score, double seconds, unsigned long long nodes,
                  int line = 0);
// Prints the "tellothers Depth: ..." line.
void printTellothersLine(SearchContext& ctx, Position& pos, int depth, int score, double seconds);
