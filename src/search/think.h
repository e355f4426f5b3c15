// Module AI: the iterative deepening every search runs and the engine's own move.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "board/move.h"
#include "board/position.h"
#include "search/report.h"
#include "search/search.h"

struct HelperReport;

// What one deepening differs in. The engine's own move reads the clock, counts nodes per
// iteration and searches the full window; a background search (pondering, analysis, bench)
// stops only on its stop flag, counts nodes over the whole search and searches an aspiration
// window around the last score first.
struct Deepening {
    bool background;     // no clock test, aspiration windows, one node count
    int lastIteration;   // 99, or 7 for the benchmark, or a depth the interface asked for
    const SearchReporter* reporter = nullptr;  // told of each completed iteration and note; none: silent
    int mateLimit = 0;      // the deepening ends once a mate in at most this many moves is found
    bool parallel = true;   // the context's helper threads search beside it, if it has any
    HelperReport* helper = nullptr;  // a helper's deepening: the depths it leaves out, what it reports
    // Each iteration shows this many best lines, each with a different first move, best first:
    // the first one's move is the iteration's. More than one line searches on one thread.
    int lines = 1;
};

struct DeepeningResult {
    int lastScore;       // score of the last completed iteration
    Move bestMove;       // the table's move after the last completed iteration, or 0
};

constexpr int LAST_ITERATION = 99;
constexpr int BENCH_ITERATIONS = 7;

// The easy-move test's shallow searches of the root moves, which every thread of the search
// takes its share of: each move's score, from the side to move's point of view.
struct RootScores {
    MoveList moves{};
    int depth = 0;
    std::atomic<std::uint32_t> next{0};  // the next move to be taken
    std::atomic<std::uint32_t> done{0};  // the moves scored
    std::array<int, MAX_MOVES> scores{};
};
// Scores the moves of `shared` on this thread's context and position until none is left to take.
void scoreRootMoves(RootScores& shared, SearchContext& ctx, Position& pos);

// Iterations 1, 2, ... up to plan.lastIteration, each reported (times from start) to the plan's
// reporter; an iteration the stop cut short is discarded. With helper
// threads, they search from the first iteration to the end of the last, the lines count their
// nodes too, and the result is that of the deepest iteration any thread completed (this
// context's own on equal depth); a helper that completes the last iteration ends the search.
DeepeningResult deepen(SearchContext& ctx, Position& pos, const Deepening& plan, double start);

// The engine's own search with the deadlines allocateTime gave: the easy-move test and the
// deepening, reported to reporter. legal holds the position's legal moves (two or more).
DeepeningResult think(SearchContext& ctx, Position& pos, const MoveList& legal, const SearchReporter* reporter);
// The nodes of the context's search and of its helpers.
std::uint64_t searchedNodes(const SearchContext& ctx);
// The context's principal variation: up to min(n, 20) moves read from the table by playing
// them out, as long as each is a legal move; the board is left as it was.
void readPrincipalVariation(SearchContext& ctx, Position& pos, int n);
// Reports one line of an iteration to reporter (which has an iteration callback), with the
// principal variation of depth + 5.
void reportLine(SearchContext& ctx, Position& pos, const SearchReporter& reporter, int depth, int score,
                double seconds, std::uint64_t nodes, int line);
// Moves to the mate a score announces: positive when the side to move mates, negative when
// it is mated, 0 for a score that is no mate.
int mateInMoves(int score);
