// Developer tool: fits the evaluation's whole-number weights to game results. It replays the
// games of tools/tuning_data.sh, keeps the quiet positions (not in check, where the capture
// search of the stronger configuration finds nothing better than the static score) after the
// opening, and minimises the mean squared difference between each game's result and the
// logistic 1 / (1 + 10^(-k score / 400)) of the position's score for White: first k with the
// weights given, then each weight in turn by steps while any step improves the fit. Prints the
// fitted weights as an EvalWeights initialiser.
//
//   tune games.txt [first ply, default 12]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/position.h"
#include "eval/eval.h"
#include "eval/pawns.h"
#include "movegen/attacks.h"
#include "notation/notation.h"
#include "search/search.h"
#include "search/techniques.h"
#include "search/ttable.h"

namespace {

// King safety may count for up to about three times the engine's own weight, no more: the
// fit would otherwise chase a few games' king attacks.
constexpr int MIN_KING_SAFETY_DIVISOR = 1100;

struct Sample {
    Position pos;
    double result;  // for White
};

// Each weight the fit moves, with the step it moves by.
struct Parameter {
    const char* name;
    int EvalWeights::*scalar;  // or an entry of a per-phase array, or of passedByRank
    int (EvalWeights::*perPhase)[3];
    int index;                 // the phase, or phase x 8 + rank for passedByRank
    int step;
    int& in(EvalWeights& w) const {
        if (scalar) return w.*scalar;
        if (perPhase) return (w.*perPhase)[index];
        return w.passedByRank[index / 8][index % 8];
    }
};

std::vector<Parameter> parameters() {
    std::vector<Parameter> list;
    const struct {
        const char* name;
        int (EvalWeights::*field)[3];
    } arrays[] = {{"rookOpenAlone", &EvalWeights::rookOpenAlone},
                  {"rookOpenShared", &EvalWeights::rookOpenShared},
                  {"rookHalfOpenAlone", &EvalWeights::rookHalfOpenAlone},
                  {"rookHalfOpenShared", &EvalWeights::rookHalfOpenShared},
                  {"bishopPair", &EvalWeights::bishopPair},
                  {"noCastlingRight", &EvalWeights::noCastlingRight},
                  {"oneCastlingRight", &EvalWeights::oneCastlingRight}};
    for (const auto& a : arrays)
        for (int p = 0; p < 3; ++p) list.push_back({a.name, nullptr, a.field, p, 2});
    list.push_back({"shieldPawn", &EvalWeights::shieldPawn, nullptr, 0, 1});
    list.push_back({"shieldBase", &EvalWeights::shieldBase, nullptr, 0, 2});
    list.push_back({"openFileNearKing", &EvalWeights::openFileNearKing, nullptr, 0, 1});
    list.push_back({"kingSafetyDivisor", &EvalWeights::kingSafetyDivisor, nullptr, 0, 100});
    // the passed-pawn bonus of ranks 3 to 7 (a pawn never stands on the first or the last)
    for (int p = 0; p < 3; ++p)
        for (int r = 2; r < 7; ++r) list.push_back({"passedByRank", nullptr, nullptr, p * 8 + r, 2});
    return list;
}

double meanError(const std::vector<Sample>& samples, PawnTable& pawns, const EvalWeights& w, double k) {
    double sum = 0.0;
    for (const Sample& s : samples) {
        const int score = evaluate(s.pos, pawns, 0, 0, ALL_ONES, ALL_ONES, w);
        const double white = s.pos.moving_side == WHITE ? score : -score;
        const double expected = 1.0 / (1.0 + std::pow(10.0, -k * white / 400.0));
        sum += (s.result - expected) * (s.result - expected);
    }
    return sum / static_cast<double>(samples.size());
}

void printWeights(const EvalWeights& w) {
    const auto three = [](const int (&a)[3]) { std::printf("{%d, %d, %d}, ", a[0], a[1], a[2]); };
    std::printf("{");
    for (const auto* a : {&w.rookOpenAlone, &w.rookOpenShared, &w.rookHalfOpenAlone, &w.rookHalfOpenShared,
                          &w.bishopPair, &w.noCastlingRight, &w.oneCastlingRight})
        three(*a);
    std::printf("%d, %d, %d, %d, {", w.shieldPawn, w.shieldBase, w.openFileNearKing, w.kingSafetyDivisor);
    for (int p = 0; p < 3; ++p) {
        std::printf("{");
        for (int r = 0; r < 8; ++r) std::printf(r < 7 ? "%d, " : "%d}", w.passedByRank[p][r]);
        std::printf(p < 2 ? ", " : "}}\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: tune games.txt [first ply]\n";
        return 2;
    }
    const int firstPly = argc > 2 ? std::atoi(argv[2]) : 12;
    initTables();
    initEval();
    TranspositionTable tt;
    ttAllocate(tt, 16);
    SearchContext ctx(tt);
    allocatePawnHash(ctx.pawns, 1 << 16);
    ctx.params.techniques = strongTechniques();
    ctx.searchInBackground = true;

    std::vector<Sample> samples;
    std::ifstream in(argv[1]);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        double result;
        if (!(words >> result)) continue;
        Position pos;
        clearHistory(pos);
        setInitialPosition(pos);
        std::string text;
        for (int ply = 0; words >> text; ++ply) {
            const Move m = parseMove(pos, text);
            if (m == NO_MOVE) break;
            makeMove(pos, m);
            if (ply + 1 < firstPly || inCheck(pos)) continue;
            const int score = evaluate(pos, ctx.pawns, 0, 0, ALL_ONES, ALL_ONES, ctx.params.techniques.weights);
            const int quiet = alphaBeta(ctx, pos, FULL_WINDOW_LOW, INFINITE_SCORE, 0, 2, false);
            if (quiet != score || std::abs(score) > 2000) continue;
            // the board alone: evaluate reads no history stack
            Sample& s = samples.emplace_back();
            s.result = result;
            s.pos.board_desc = pos.board_desc;
            s.pos.mb = pos.mb;
            s.pos.moving_side = pos.moving_side;
            s.pos.castle_flags = pos.castle_flags;
            s.pos.hash = pos.hash;
            s.pos.material_balance = pos.material_balance;
        }
    }
    std::cerr << samples.size() << " positions\n";
    if (samples.empty()) return 1;

    EvalWeights w = ctx.params.techniques.weights;
    double k = 1.0, best = meanError(samples, ctx.pawns, w, k);
    for (double step = 0.5; step > 0.01; step /= 2)
        for (bool better = true; better;) {
            better = false;
            for (const double next : {k - step, k + step}) {
                const double e = next > 0 ? meanError(samples, ctx.pawns, w, next) : best;
                if (e < best) best = e, k = next, better = true;
            }
        }
    std::cerr << "k " << k << " error " << best << "\n";

    const std::vector<Parameter> list = parameters();
    for (bool better = true; better;) {
        better = false;
        for (const Parameter& p : list) {
            for (const int sign : {1, -1}) {
                EvalWeights trial = w;
                p.in(trial) += sign * p.step;
                if (p.scalar == &EvalWeights::kingSafetyDivisor && p.in(trial) < MIN_KING_SAFETY_DIVISOR) continue;
                const double e = meanError(samples, ctx.pawns, trial, k);
                if (e < best) {
                    best = e, w = trial, better = true;
                    break;
                }
            }
        }
        std::cerr << "error " << best << "\n";
    }
    printWeights(w);
    return 0;
}
