#include "search/search.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "board/assertion.h"
#include "board/makemove.h"
#include "board/position.h"
#include "eval/eval.h"
#include "movegen/attacks.h"
#include "movegen/generate.h"
#include "movegen/legal.h"
#include "search/clock.h"

namespace {

constexpr int MAX_DEPTH = 127;          // the depth is held in 8 bits by the table
constexpr int PLY_LIMIT = 90;
constexpr int NODES_PER_CLOCK_READING = 10000;
constexpr int FIFTY_MOVE_LIMIT = 100;
constexpr int FUTILITY_MARGIN_1 = 250;
constexpr int FUTILITY_MARGIN_2 = 550;
constexpr int RAZOR_MARGIN = 300;
constexpr int NODE_DELTA_MARGIN = 975;
constexpr int CAPTURE_DELTA_MARGIN = 200;
constexpr int ENDGAME = 2;
constexpr int DEFER_DEPTH = 3;  // the least depth at which threads keep out of each other's nodes

// Value of the captured piece, for the quiescence delta test.
inline int capturedValue(const Position& pos, Move m) { return kindValue[kindOf(victimOf(pos, m))]; }

// A score passed up one ply: mates come one move closer.
inline int mateDistance(int score) {
    if (score > MATE_THRESHOLD) return score - 1;
    if (score < -MATE_THRESHOLD) return score + 1;
    return score;
}

inline bool nonMateWindow(int alpha, int beta) {
    return alpha > -MATE_THRESHOLD && alpha < MATE_THRESHOLD && beta > -MATE_THRESHOLD && beta < MATE_THRESHOLD;
}

// Whether the time is up; in the foreground the clock is read once every 10000 nodes, from the
// second iteration on, and a request for the move now and the stop flag (raised by the clock, or
// by a helper thread that completed the iteration first) are read with it. A background search
// also ends at its node limit.
inline bool stopNow(SearchContext& ctx) {
    if (ctx.searchInBackground) {
        if (ctx.nodeCount >= ctx.nodeLimit) ctx.stopSearch = true;
        return ctx.stopSearch;
    }
    if (ctx.currentIteration >= 2) {
        if (--ctx.timeCheckCountdown <= 0 || ctx.stopSearch) {
            ctx.timeCheckCountdown = NODES_PER_CLOCK_READING;
            if (ctx.stopSearch || ctx.moveNow || nowSeconds() > ctx.searchDeadline) {
                ctx.stopSearch = true;
                return true;
            }
        }
    }
    return false;
}

// Repetition of the current position within the reversible moves on the stack: at ply 3 and
// deeper one earlier occurrence draws, nearer the root it takes two.
inline bool repetitionDraw(const Position& pos, int ply) {
    const int needed = ply >= 3 ? 1 : 2;
    return keyOccurrences(pos, reversibleWindow(pos, pos.hash_stack.size()), needed) == needed;
}

// Late-move reductions of the stronger search by depth and by the move's number among those searched.
constexpr int REDUCTION_DEPTHS = 64, REDUCTION_MOVES = 64;
using ReductionTable = std::array<std::array<std::int8_t, REDUCTION_MOVES>, REDUCTION_DEPTHS>;
ReductionTable reductionsFor(const SearchTechniques& t) {
    ReductionTable table{};
    for (int d = 1; d < REDUCTION_DEPTHS; ++d)
        for (int n = 1; n < REDUCTION_MOVES; ++n)
            table[d][n] = static_cast<std::int8_t>(
                (t.reductionBase + 100.0 * std::log(d) * std::log(n) / (t.reductionDivisor / 100.0)) / 100.0);
    return table;
}
// The table is built at the first call, from that configuration's two weights: every stronger
// search has the same.
inline int lateMoveReduction(const SearchTechniques& t, int depth, int n) {
    static const ReductionTable table = reductionsFor(t);
    return table[std::min(depth, REDUCTION_DEPTHS - 1)][std::min(n, REDUCTION_MOVES - 1)];
}

constexpr int MAX_QUIETS_REMEMBERED = 64;

// The evaluation with the configuration's weights.
template <bool Strong>
inline int evaluateWith(SearchContext& ctx, const Position& pos, int alpha, int beta) {
    if constexpr (Strong) return evaluate(pos, ctx.pawns, alpha, beta, ALL_ONES, ALL_ONES, ctx.params.techniques.weights);
    return evaluate(pos, ctx.pawns, alpha, beta, ALL_ONES, ALL_ONES);
}

// A quiet move cut off: it gains history, the quiet moves searched before it lose some, and it
// becomes the counter move to the move before.
void learnFromCut(SearchContext& ctx, int side, int ply, int depth, Move cutMove, const Move* quietsTried,
                  int quietCount) {
    SearchHistory& history = ctx.killerMoves.history;
    const int bonus = std::min(depth * depth * 16, HISTORY_LIMIT / 4);
    updateQuietHistory(history, side, cutMove, bonus);
    for (int k = 0; k < std::min(quietCount, MAX_QUIETS_REMEMBERED); ++k)
        if (moveBits(quietsTried[k]) != moveBits(cutMove)) updateQuietHistory(history, side, quietsTried[k], -bonus);
    const Move previous = ply >= 2 ? history.line[ply - 1] : NO_MOVE;
    if (previous != NO_MOVE) history.counter[movePiece(previous)][moveTo(previous)] = moveBits(cutMove);
}

// The search; Strong adds the techniques of ctx.params.techniques to the engine's own.
template <bool Strong>
int search(SearchContext& ctx, Position& pos, int alpha, int beta, int depth, int ply, bool allowNull) {
    // 1. stop and clock
    if (stopNow(ctx)) return 0;
    // 2.
    countNode(ctx);

    // 3. a mover that left its king attacked made an illegal move; the attack maps themselves
    // wait for the evaluation, since many nodes end before it
    const int us = pos.moving_side;
    if (anyAttackedBy(pos.board_desc, pos.board_desc[us == WHITE ? BK : WK], us)) return INVALID;

    // 4. draws by repetition and the fifty-move rule, in the positions after the root's moves:
    // the root itself is always searched, whatever its history; a move that mates is mate even
    // when it passes the fifty-move limit
    if (depth > 0 && ply > 1) {
        if (repetitionDraw(pos, ply)) return 0;
        if (pos.num_halfmoves > FIFTY_MOVE_LIMIT && !(inCheck(pos) && gameEnded(pos))) return 0;
    }

    // 5. transposition table
    Move hashMove = NO_MOVE;
    const int ttScore = ttProbe(ctx.tt, pos.hash, static_cast<std::int8_t>(depth), alpha, beta, hashMove);
    int storeDepth = depth;
    if (ply >= 3 && ttScore != TT_NO_SCORE) return ttScore;
    if (tableShared(ctx) && !isGeneratedMove(pos, hashMove)) hashMove = NO_MOVE;
    // the hash move's child is searched first: its entry is fetched while this node works on
    if (hashMove != NO_MOVE) ttPrefetch(ctx.tt, keyAfter(pos, hashMove));

    // 6. check extension, bounded so that the depth stays within its 8 bits
    const bool inCheckHere = anyAttackedBy(pos.board_desc, pos.board_desc[us == WHITE ? WK : BK], us ^ 1);
    if (inCheckHere) {
        if (depth > 0)
            depth = std::min(depth + 1, MAX_DEPTH);
        else if (depth == 0)
            depth = 1;
    }

    // 7. ply limit
    if (ply > PLY_LIMIT) return evaluateWith<Strong>(ctx, pos, alpha, beta);

    const SearchTechniques& t = ctx.params.techniques;
    const long long width = static_cast<long long>(beta) - alpha;
    // the stronger search's static score comes before the null move, for reverse futility
    int e = 0;
    bool improving = true;
    if constexpr (Strong) {
        e = evaluateWith<Strong>(ctx, pos, alpha, beta);
        ctx.killerMoves.history.staticScore[ply] = inCheckHere ? NO_STATIC_SCORE : e;
        const int before = ply >= 3 ? ctx.killerMoves.history.staticScore[ply - 2] : NO_STATIC_SCORE;
        improving = inCheckHere || before == NO_STATIC_SCORE || e > before;
        // reverse futility: far enough above beta, the node is not searched
        if (width <= 1 && !inCheckHere && depth > 0 && depth <= t.reverseFutilityDepth &&
            nonMateWindow(alpha, beta) && e - t.reverseFutilityMargin * (depth - !improving) >= beta)
            return beta;
    }

    // 8. null move; the reduction comes from the configuration file (any value from 0 up), so
    // the child's depth is worked out in 64 bits
    const long long nullDepth = static_cast<long long>(depth) - ctx.params.R_null_move - 1;
    if (allowNull && !inCheckHere && nullDepth > 0 && hasPieces(pos) && ply >= 2) {
        if constexpr (Strong) ctx.killerMoves.history.line[ply] = NO_MOVE;
        makeNullMove(pos);
        ttPrefetch(ctx.tt, pos.hash);
        const int score = -search<Strong>(ctx, pos, -beta, -beta + 1, static_cast<int>(nullDepth), ply + 1, false);
        unmakeNullMove(pos);
        if (score >= beta && !ctx.stopSearch) {
            ttStore(ctx.tt, pos.hash, static_cast<std::int8_t>(storeDepth), LOWER_BOUND, beta, NO_MOVE);
            return beta;
        }
    }

    // 9. static evaluation: stand pat in quiescence, the futility flag above it
    if constexpr (!Strong) e = evaluateWith<Strong>(ctx, pos, alpha, beta);
    int best = alpha;
    bool futile = false;
    const int phase = gamePhase(pos);
    if (depth <= 0) {
        if (e >= beta) return beta;
        if (e > alpha) best = e;
    } else {
        bool belowMargin =
            (depth == 1 && alpha > e + FUTILITY_MARGIN_1) || (depth == 2 && alpha > e + FUTILITY_MARGIN_2);
        if constexpr (Strong)
            if (t.futilityDepth > 0)
                belowMargin = depth <= t.futilityDepth && alpha > e + t.futilityBase + t.futilityPerDepth * depth;
        futile = belowMargin && !inCheckHere && phase != ENDGAME && nonMateWindow(alpha, beta);
    }

    // 10. razoring
    if (width <= 1 && depth >= 1 && depth <= 3 && e + RAZOR_MARGIN < alpha && !inCheckHere && phase != ENDGAME &&
        nonMateWindow(alpha, beta)) {
        const int score = search<Strong>(ctx, pos, alpha, beta, 0, ply, allowNull);
        if (score < beta) return score;
    }

    // 11. node delta pruning
    if (depth <= 0 && phase != ENDGAME && e + NODE_DELTA_MARGIN < best) return best;

    // 12. internal iterative deepening, or in the stronger search a ply less without a hash move
    bool deepenFirst = true;
    if constexpr (Strong) {
        if (t.internalReductionDepth > 0) {
            deepenFirst = false;
            if (depth >= t.internalReductionDepth && hashMove == NO_MOVE) {
                --depth;
                --storeDepth;
            }
        }
    }
    if (deepenFirst && depth > 2 && hashMove == NO_MOVE && width > 1 && allowNull) {
        search<Strong>(ctx, pos, alpha, beta, depth - 2, ply, true);
        hashMove = ttBestMove(ctx.tt, pos.hash);
        if (tableShared(ctx) && !isGeneratedMove(pos, hashMove)) hashMove = NO_MOVE;
    }

    int legalCount = 0;
    Move bestMove = NO_MOVE;
    Move cutMove = NO_MOVE;
    std::uint32_t start = 0;
    MoveList list;
    // the quiet moves searched before a cut-off, which the stronger search's history lowers
    [[maybe_unused]] Move quietsTried[Strong ? MAX_QUIETS_REMEMBERED : 1];
    [[maybe_unused]] int quietCount = 0;

    const BusyMark busy(depth >= DEFER_DEPTH ? ctx.busyNodes : nullptr, pos.hash);

    // 13. the hash move first
    if (ply == 1 && !rootMaySearch(ctx, hashMove)) hashMove = NO_MOVE;
    if (hashMove != NO_MOVE) {
        if constexpr (Strong) ctx.killerMoves.history.line[ply] = hashMove;
        makeMove(pos, hashMove);
        int score = -search<Strong>(ctx, pos, -beta, -best, depth - 1, ply + 1, true);
        unmakeMove(pos);
        // a move this search stored is legal; one another thread stored under the same key may not be
        const bool legal = score != -INVALID;
        if (!tableShared(ctx)) engineAssert(legal, "eval != -INVALID", "AI", 693);
        score = mateDistance(score);
        legalCount = legal;
        if (legal && score > best) {
            bestMove = hashMove;
            if (score >= beta)
                cutMove = hashMove;
            else
                best = score;
        }
    }

    if (cutMove == NO_MOVE) {
        // 14. generation and ordering
        const bool quiescence = depth <= 0;
        if (quiescence)
            generateCaptures(pos, list);
        else
            generateMoves(pos, list);
        // ordered as it is read: each move is picked just before the one before it is searched
        scoreMoves(pos, ctx.killerMoves, list, quiescence, ply, hashMove);
        if constexpr (Strong) {
            if (!quiescence && t.historyOrdering) {
                const SearchHistory& history = ctx.killerMoves.history;
                const Move counter = t.counterMoves && ply >= 2 ? counterMoveTo(history, history.line[ply - 1]) : NO_MOVE;
                scoreByHistory(pos, history, list, counter, t.losingCapturesLast);
            }
        }
        if (list.count > 0 && moveBits(pickBest(list, 0)) == hashMove && hashMove != NO_MOVE) {
            start = 1;
            if (list.count > 1) pickBest(list, 1);
        }
        const auto deltaPruned = [&](Move m) {
            return phase != ENDGAME && isCapture(m) && e + CAPTURE_DELTA_MARGIN + capturedValue(pos, m) < best;
        };
        // A child's entry is fetched one move ahead, while the child before it is searched;
        // none for the children the loop passes by unsearched. The move is made with its key.
        std::uint64_t nextKey = 0;
        const auto fetchChild = [&](Move m) {
            const bool passed = quiescence ? moveOrderKey(m) <= 99 || deltaPruned(m)
                                           : futile && !isCapture(m) && !isPromotion(m);
            nextKey = keyAfter(pos, m);
            if (!passed) ttPrefetch(ctx.tt, nextKey);
        };
        if (start < list.count) fetchChild(list.moves[start]);

        // 15. the move loop; with other threads searching, a child one of them works on waits
        // until the other moves are searched. The first move searched here is never deferred,
        // so that each node has one child under way: the hash move where it was legal, else
        // the loop's first move.
        const bool deferring = ctx.busyNodes != nullptr && depth > DEFER_DEPTH;
        const std::uint32_t firstDeferred = legalCount > 0 ? start : start + 1;
        std::uint16_t deferred[MAX_MOVES];
        std::uint32_t deferredCount = 0;
        for (std::uint32_t k = start; k < list.count + deferredCount; ++k) {
            const std::uint32_t i = k < list.count ? k : deferred[k - list.count];
            const Move m = list.moves[i];
            // the key fetchChild computed for the move; a deferred move's is computed again
            const std::uint64_t key = k < list.count ? nextKey : keyAfter(pos, m);
            if (k + 1 < list.count) fetchChild(pickBest(list, k + 1));
            if (deferring && k >= firstDeferred && k < list.count && isBusy(*ctx.busyNodes, key)) {
                deferred[deferredCount++] = static_cast<std::uint16_t>(i);
                continue;
            }
            const bool tactical = isCapture(m) || isPromotion(m);
            if (quiescence) {
                if (moveOrderKey(m) <= 99) break;
                if (deltaPruned(m)) continue;
            }
            if (ply == 1 && !rootMaySearch(ctx, m)) continue;
            // the stronger search passes by late quiet moves near the leaves
            bool late = false;
            if constexpr (Strong) {
                late = width <= 1 && !inCheckHere && legalCount > 0 && !quiescence && !tactical &&
                       depth <= t.lateMovePruningDepth && quietCount >= (3 + depth * depth) / (improving ? 1 : 2);
            }
            makeMove(pos, m, key);
            if ((futile || late) && !tactical && legalCount > 0 && !inCheck(pos)) {
                unmakeMove(pos);
                continue;
            }
            int score;
            if constexpr (Strong) {
                ctx.killerMoves.history.line[ply] = m;
                const bool quiet = !tactical;
                int r = 0;
                if (quiet && depth >= 3 && !inCheckHere && !inCheck(pos)) {
                    if (t.logReductions) {
                        r = lateMoveReduction(t, depth, legalCount + 1);
                        if (width > 1) --r;
                        if (!improving) ++r;
                        if (moveOrderKey(m) >= COUNTER_MOVE_KEY) --r;
                        r -= quietHistory(ctx.killerMoves.history, us, m) / (HISTORY_LIMIT / 2);
                        r = std::clamp(r, 0, depth - 2);
                    } else if (i >= 5 && phase != ENDGAME) {
                        r = 1;
                    }
                }
                if (quiet && quietCount < MAX_QUIETS_REMEMBERED) quietsTried[quietCount] = m;
                quietCount += quiet;
                if (i == 0 || quiescence) {
                    score = -search<Strong>(ctx, pos, -beta, -best, depth - 1, ply + 1, true);
                } else {
                    score = -search<Strong>(ctx, pos, -best - 1, -best, depth - 1 - r, ply + 1, true);
                    if (score > best && r > 0)
                        score = -search<Strong>(ctx, pos, -best - 1, -best, depth - 1, ply + 1, true);
                    if (score > best && score < beta)
                        score = -search<Strong>(ctx, pos, -beta, -best, depth - 1, ply + 1, true);
                }
            } else {
                const int r =
                    depth >= 3 && i >= 5 && !inCheckHere && !tactical && phase != ENDGAME && !inCheck(pos) ? 1 : 0;
                if (i == 0 || quiescence) {
                    score = -search<Strong>(ctx, pos, -beta, -best, depth - 1 - r, ply + 1, true);
                } else {
                    score = -search<Strong>(ctx, pos, -best - 1, -best, depth - 1 - r, ply + 1, true);
                    if (score > best) score = -search<Strong>(ctx, pos, -beta, -best, depth - 1, ply + 1, true);
                }
            }
            unmakeMove(pos);
            if (score == -INVALID) continue;
            ++legalCount;
            score = mateDistance(score);
            if (score > best) {
                bestMove = m;
                if (score >= beta) {
                    cutMove = m;
                    break;
                }
                best = score;
            }
        }
    }

    // 17. cut-off
    if (cutMove != NO_MOVE) {
        if (ctx.stopSearch) return beta;
        ttStore(ctx.tt, pos.hash, static_cast<std::int8_t>(storeDepth), LOWER_BOUND, beta, cutMove);
        if (!isCapture(cutMove)) storeKiller(ctx.killerMoves, ply, cutMove);
        if constexpr (Strong) {
            if (depth > 0 && !isCapture(cutMove) && !isPromotion(cutMove))
                learnFromCut(ctx, us, ply, depth, cutMove, quietsTried, quietCount);
        }
        return beta;
    }

    // 16. end of node
    if (legalCount > 0) {
        if (ctx.stopSearch) return best;
        if (bestMove != NO_MOVE)
            ttStore(ctx.tt, pos.hash, static_cast<std::int8_t>(storeDepth), EXACT, best, bestMove);
        else
            ttStore(ctx.tt, pos.hash, static_cast<std::int8_t>(storeDepth), UPPER_BOUND, best, NO_MOVE);
        return best;
    }
    if (depth > 0) return inCheckHere ? -MATE : 0;
    ttStore(ctx.tt, pos.hash, static_cast<std::int8_t>(storeDepth), EXACT, e, NO_MOVE);
    return e;
}

}  // namespace

int alphaBeta(SearchContext& ctx, Position& pos, int alpha, int beta, int depth, int ply, bool allowNull) {
    return ctx.params.techniques.stronger ? search<true>(ctx, pos, alpha, beta, depth, ply, allowNull)
                                   : search<false>(ctx, pos, alpha, beta, depth, ply, allowNull);
}
