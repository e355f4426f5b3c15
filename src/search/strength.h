// Module AI: the engine played at a chosen rating. Each move searches a few best lines within a
// node budget and plays one of those close to the best at random; the lower the rating, the
// fewer the nodes and the wider the margin. The top of the range searches as the stronger
// configuration does.
#pragma once

#include <cstdint>
#include <random>

#include "board/position.h"
#include "search/search.h"
#include "search/think.h"

constexpr int FULL_STRENGTH = 0;  // no limit: the engine as it is
// The ratings the games measured (on the scale of stockfish's own UCI_Elo, at 40 moves in one
// minute): a level outside them is refused.
constexpr int LEAST_ELO = 1400;
constexpr int MOST_ELO = 2000;

// The level a searcher plays its moves at, the dice of its choices, and the speed of its last
// search, which keeps the node budget within the time a move has.
struct Strength {
    int elo = FULL_STRENGTH;
    std::mt19937 dice{std::random_device{}()};
    double nodesPerSecond = 1e6;
};

// What one level does.
struct Weakening {
    std::uint64_t nodes;  // the search of one move stops after this many
    int lines;            // best lines searched in each iteration
    int margin;           // centipawns: how far below the best line a line may be and still be played
    bool stronger;        // searches with the stronger configuration's techniques and weights
};

// The level's weakening, between the measured rows of its table: the budget and margin in
// between, the search of the row below.
Weakening weakeningFor(int elo);

// The deepening of the plan (a background one, with its node limit on the context) with the
// level's lines and node budget, the budget cut to what the last search's speed does by the
// deadline (a clock reading, or HUGE_VAL); the move it gives is the one the level chooses among
// the deepest iteration's lines: a line's score plus a random share of the margin, the highest
// played, and a mate always.
DeepeningResult weakenedDeepening(Strength& strength, SearchContext& ctx, Position& pos, Deepening plan, double start,
                                  double deadline);
