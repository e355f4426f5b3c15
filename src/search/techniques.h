// Module AI: the switches and weights of the stronger search. The default value is the engine's
// own search, node for node; strongTechniques() is the stronger configuration. The search reads
// `stronger` once, at the call from its driver, and runs the instantiation that reads the rest.
#pragma once

#include "eval/eval.h"

struct SearchTechniques {
    bool stronger = false;  // false: the other fields are not read

    // Ordering: quiet moves by their history and the counter move to the move before.
    bool historyOrdering = false;
    bool counterMoves = false;
    bool losingCapturesLast = false;  // main search: captures that lose material after the quiets

    // Late-move reductions growing with depth and move number: base + ln(depth) ln(n) / divisor
    // (hundredths), less at nodes with a full window and for killers, more when not improving.
    bool logReductions = false;
    int reductionBase = 0;
    int reductionDivisor = 100;

    // Reverse futility: a node whose static score is this far above beta per ply of depth.
    int reverseFutilityDepth = 0;  // 0: off
    int reverseFutilityMargin = 0;

    // Futility of quiet moves up to this depth with margin base + perDepth x depth, in place of
    // the two fixed margins.
    int futilityDepth = 0;  // 0: the two fixed margins
    int futilityBase = 0;
    int futilityPerDepth = 0;

    // Late-move pruning: quiet moves after the first (3 + depth x depth) (halved when not
    // improving) are passed by, up to this depth, at nodes with a null window.
    int lateMovePruningDepth = 0;  // 0: off

    // In place of internal iterative deepening a node without a hash move is searched a ply
    // shallower, from this depth.
    int internalReductionDepth = 0;  // 0: internal iterative deepening

    EvalWeights weights = specifiedWeights;
};

inline SearchTechniques strongTechniques() {
    SearchTechniques t;
    t.stronger = true;
    t.historyOrdering = true;
    t.counterMoves = true;
    t.losingCapturesLast = true;
    t.logReductions = true;
    t.reductionBase = 75;
    t.reductionDivisor = 225;
    t.reverseFutilityDepth = 6;
    t.reverseFutilityMargin = 90;
    t.futilityDepth = 6;
    t.futilityBase = 100;
    t.futilityPerDepth = 90;
    t.lateMovePruningDepth = 4;
    t.internalReductionDepth = 4;
    t.weights = strongWeights;
    return t;
}
