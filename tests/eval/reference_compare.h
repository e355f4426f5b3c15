// Comparison of the engine's evaluation, pawn structure, attack maps, mobility and static
// exchange with the reference, on random games from the bench positions and random set-ups.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/position.h"
#include "eval/benchpositions.h"
#include "eval/eval.h"
#include "eval/eval_fixture.h"
#include "eval/pawns.h"
#include "eval/reference_eval.h"
#include "eval/see.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "support/position_snapshot.h"

// Disagreements, kept to the first few so that one misread rule does not flood the report.
struct Mismatches {
    // Counts every disagreement, including those whose text is dropped.
    int count = 0;
    std::string first;
    void note(const std::string& what) {
        // The count is tested before it is raised, so values 0 to 7 pass and exactly eight
        // messages are kept.
        if (count++ < 8) first += what + "\n";
    }
};

// The compare methods take the current position, rebuild it as a RefPosition and note differences
// instead of failing at once, so a long run goes on past the first one. Two sources feed them,
// random games and random set-ups. The coverage filled by refEvaluate tells afterwards whether
// those positions reached each rule at all.
class ReferenceEvaluation : public EngineTables {
protected:
    void compareEvaluation(RefCoverage& cov, Mismatches& out) {
        const RefPosition ref = refCurrentPosition(pos);
        const std::string fen = refFen(ref);
        // The material balance handed to the reference must equal a fresh count from the board. If
        // it had drifted, the scores below would differ for a reason outside the evaluation.
        if (ref.material != materialFromScratch(pos)) out.note(fen + ": material balance out of step with the board");
        const int expected = refEvaluate(ref, cov);
        const int inside = staticEval();
        if (inside != expected)
            out.note(fen + ": evaluate " + std::to_string(inside) + ", reference " + std::to_string(expected));
        // The same score is required when the caller supplies the attack maps, which is a second
        // way into evaluate.
        const int given = evaluate(pos, ctx.pawns, 0, 0, attackMap(pos, WHITE), attackMap(pos, BLACK));
        if (given != expected) out.note(fen + ": evaluate with the maps given " + std::to_string(given));
        // Pawns are compared in all three phases, whichever one the position is in. Coverage from
        // these extra calls is thrown away, so only rules reached by a real evaluation are
        // counted.
        RefCoverage unused;
        for (int phase = 0; phase < 3; ++phase) {
            const int mine = pawnStructure(pos, ctx.pawns, phase), theirs = refPawnStructure(ref.grid, phase, unused);
            if (mine != theirs)
                out.note(fen + ": pawns in phase " + std::to_string(phase) + " " + std::to_string(mine) +
                         ", reference " + std::to_string(theirs));
        }
    }

    void compareMaps(Mismatches& out) {
        const RefPosition ref = refCurrentPosition(pos);
        const Bitboard white = attackMap(pos, WHITE), black = attackMap(pos, BLACK);
        if (white != refAttackMap(ref.grid, WHITE) || black != refAttackMap(ref.grid, BLACK))
            out.note(refFen(ref) + ": attack maps");
        for (int s = 0; s < 64; ++s) {
            // Pawns are left out because pieceMobility asserts on them. A piece's kind is its
            // number modulo 6, the same for both colours.
            if (ref.grid[s] == EMPTY || ref.grid[s] % 6 == PAWN) continue;
            // Both sides get the engine's maps, so a wrong map is reported once above and not
            // again for each piece.
            const int mine = pieceMobility(pos, s, white, black), theirs = refMobility(ref.grid, s, white, black);
            if (mine != theirs)
                out.note(refFen(ref) + ": mobility on " + squareName(s) + " " + std::to_string(mine) + ", reference " +
                         std::to_string(theirs));
        }
    }

    void compareExchanges(Mismatches& out) {
        const RefPosition ref = refCurrentPosition(pos);
        const PositionSnapshot before = PositionSnapshot::take(pos);
        for (int s = 0; s < 64; ++s) {
            // A negative square means that the side to move has no attacker, and the engine must
            // then return NO_MOVE. This part runs on all 64 squares, empty ones and own men
            // included.
            const int from = refLeastValuableAttacker(ref.grid, s, ref.side);
            Move expected = NO_MOVE;
            if (from >= 0) {
                const int piece = ref.grid[from];
                // A pawn capturing on the first or last rank is expected as a promotion to a
                // queen, and the whole move value is compared, not only its origin.
                const bool promotes = piece % 6 == PAWN && (refRank(s) == 0 || refRank(s) == 7);
                expected = promotes ? makeMoveValue(from, s, piece, CAPTURE_PROMOTION, QUEEN)
                                    : makeMoveValue(from, s, piece, CAPTURE);
            }
            if (leastValuableAttacker(pos, s) != expected)
                out.note(refFen(ref) + ": least valuable attacker of " + squareName(s));
            // The exchange value is compared only where the side to move could capture something.
            if (refColour(ref.grid[s]) != refOther(ref.side)) continue;
            const int mine = staticExchange(pos, s), theirs = refStaticExchange(ref.grid, s, ref.side);
            if (mine != theirs)
                out.note(refFen(ref) + ": exchange on " + squareName(s) + " " + std::to_string(mine) + ", reference " +
                         std::to_string(theirs));
            // Compared after every exchange, so a capture that is tried and not fully taken back
            // is noticed on the square that caused it.
            if (!(PositionSnapshot::take(pos) == before)) out.note(refFen(ref) + ": exchange changed the position");
        }
    }

    void compareAll(RefCoverage& cov, Mismatches& out) {
        compareEvaluation(cov, out);
        compareMaps(out);
        compareExchanges(out);
    }

    // Random legal games from every bench position, each position seen with both sides to move.
    void walkBenchPositions(RefCoverage& cov, Mismatches& out, int walks, int plies) {
        for (int i = 0; i < BENCH_POSITION_COUNT; ++i) {
            // Each bench position has its own fixed seed, so its games repeat from run to run and
            // do not depend on the positions before it. The generator carries on between walks,
            // which makes the walks differ.
            std::mt19937 rng(1000 + i);
            setFen(benchPositions[i]);
            for (int w = 0; w < walks; ++w) {
                int made = 0;
                for (; made < plies; ++made) {
                    compareAll(cov, out);
                    // The null move shows the same board with the other side to move. It has to be
                    // undone before the legal moves are generated, or the game would go on with
                    // the wrong side.
                    makeNullMove(pos);
                    compareAll(cov, out);
                    unmakeNullMove(pos);
                    MoveList list;
                    legalMoves(pos, list);
                    // Mate or stalemate ends the walk early. made then holds the number of moves
                    // really played, and the loop below takes back just those, so the next walk
                    // starts from the bench position again.
                    if (list.count == 0) break;
                    makeMove(pos, list.moves[rng() % list.count]);
                }
                for (; made > 0; --made) unmakeMove(pos);
            }
        }
    }

    // A set-up with one trapped-piece pattern or knight outpost planted, or a sparse pawnless
    // ending, or pieces anywhere, with random extra men, castling rights and side to move.
    std::string randomPlacement(std::mt19937& rng) {
        Grid g;
        g.fill(EMPTY);
        const auto put = [&](int piece, int s) {
            // Placing a king first removes the one already there, so a side cannot end up with
            // two.
            if (piece % 6 == KING)
                for (int& q : g)
                    if (q == piece) q = EMPTY;
            g[s] = piece;
        };
        const auto emptySquare = [&] {
            // Draws until it hits a free square, so it relies on the grid not being full.
            for (;;) {
                const int s = int(rng() % 64);
                if (g[s] == EMPTY) return s;
            }
        };
        // Style 0 plants a trap pattern, 1 a knight outpost and 2 a sparse ending without pawns.
        // Style 3 puts kings and rooks on their home squares half the time and otherwise plants
        // nothing.
        const int style = int(rng() % 4);
        if (style == 0) {
            // Every group of the pattern has to hold, so one alternative is drawn from each, and
            // each of its atoms is put on one of the squares it allows.
            for (const auto& group : refPatternGroups(REF_PATTERNS[rng() % 22]))
                for (const RefAtom& atom : group[rng() % group.size()])
                    put(atom.piece, atom.squares[rng() % atom.squares.size()]);
        } else if (style == 1) {
            // Files 1 to 6 keep the neighbouring files f - 1 and f + 1 on the board. Ranks count
            // from zero, so a white knight stands on the fifth or sixth rank and a black one on
            // the fourth or third.
            const int colour = rng() % 2 ? WHITE : BLACK, f = 1 + int(rng() % 6);
            const int r = colour == WHITE ? 4 + int(rng() % 2) : 2 + int(rng() % 2);
            const int pawn = refPiece(refOther(colour), PAWN);
            put(refPiece(colour, KNIGHT), refSquare(f, r));
            for (int s : {refSquare(f - 1, r), refSquare(f + 1, r), refSquare(f, colour == WHITE ? r + 1 : r - 1)})
                if (rng() % 8) put(pawn, s);
        } else if (style == 3 && rng() % 2) {
            put(WK, 4);
            put(BK, 60);
            for (int s : {0, 7, 56, 63})
                if (rng() % 3) put(s < 8 ? WR : BR, s);
        }
        if (std::find(g.begin(), g.end(), WK) == g.end()) put(WK, emptySquare());
        if (std::find(g.begin(), g.end(), BK) == g.end()) put(BK, emptySquare());
        // Repeated letters set the odds: a pawn is drawn five times in nine, and in the sparse
        // style a minor piece six times in eight.
        const std::string men = style == 2 ? "NBNBNBRQ" : "PPPPPNBRQ";
        const int extras = style == 2 ? int(rng() % 4) : int(rng() % 22);
        for (int i = 0; i < extras; ++i) {
            // The letter's place in this string is the piece kind, so the order must match the
            // kind numbers: king 0, queen 1, and so on up to pawn 5.
            const int kind = int(std::string("KQBNRP").find(men[rng() % men.size()]));
            // A pawn that lands on the first or last rank is drawn again, except for about one
            // draw in thirty, so such pawns stay rare but do occur.
            int s = emptySquare();
            while (kind == PAWN && (refRank(s) == 0 || refRank(s) == 7) && rng() % 30) s = emptySquare();
            put(refPiece(rng() % 2 ? WHITE : BLACK, kind), s);
        }
        // The bits are 1 and 2 for White's king and queen side, 4 and 8 for Black's. A right is
        // given only with king and rook on their home squares, and then half the time, so both
        // cases are seen.
        int castle = 0;
        if (g[4] == WK && g[7] == WR && rng() % 2) castle |= 1;
        if (g[4] == WK && g[0] == WR && rng() % 2) castle |= 2;
        if (g[60] == BK && g[63] == BR && rng() % 2) castle |= 4;
        if (g[60] == BK && g[56] == BR && rng() % 2) castle |= 8;
        return refFen({g, rng() % 2 ? WHITE : BLACK, castle, 0});
    }

    void placeRandomPositions(RefCoverage& cov, Mismatches& out, int count, unsigned seed) {
        std::mt19937 rng(seed);
        // Only accepted positions count towards the total; a rejected placement is simply drawn
        // again.
        for (int done = 0; done < count;) {
            if (!setBoardFromFEN(pos, randomPlacement(rng))) continue;   // more men than a game can have
            compareAll(cov, out);
            ++done;
        }
    }

    // Meant for after the comparisons have filled the coverage. Agreement says nothing about a
    // rule that no position reached, so each counter must be above zero. The 22 patterns are the
    // same ones that randomPlacement draws from.
    void expectEveryRuleExercised(const RefCoverage& cov) {
        for (int i = 0; i < 22; ++i) EXPECT_GT(cov.patterns[i], 0) << "pattern " << i + 1;
        for (int n : {cov.outposts, cov.openAlone, cov.openShared, cov.halfOpenAlone, cov.halfOpenShared,
                      cov.shelterCharges, cov.kingSafetyTerms, cov.pawnlessDraws, cov.bishopPairs, cov.oneRightCharges,
                      cov.noRightCharges, cov.negativeFractionalSteps, cov.doubled, cov.isolated, cov.backward,
                      cov.passed})
            EXPECT_GT(n, 0);
    }
};
