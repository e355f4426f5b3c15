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
    int count = 0;
    std::string first;
    void note(const std::string& what) {
        if (count++ < 8) first += what + "\n";
    }
};

class ReferenceEvaluation : public EngineTables {
protected:
    static void compareEvaluation(RefCoverage& cov, Mismatches& out) {
        const RefPosition pos = refCurrentPosition();
        const std::string fen = refFen(pos);
        if (pos.material != materialFromScratch()) out.note(fen + ": material balance out of step with the board");
        const int expected = refEvaluate(pos, cov);
        const int inside = staticEval();
        if (inside != expected)
            out.note(fen + ": evaluate " + std::to_string(inside) + ", reference " + std::to_string(expected));
        const int given = evaluate(0, 0, attackMap(WHITE), attackMap(BLACK));
        if (given != expected) out.note(fen + ": evaluate with the maps given " + std::to_string(given));
        RefCoverage unused;
        for (int phase = 0; phase < 3; ++phase) {
            const int mine = pawnStructure(phase), theirs = refPawnStructure(pos.grid, phase, unused);
            if (mine != theirs)
                out.note(fen + ": pawns in phase " + std::to_string(phase) + " " + std::to_string(mine) +
                         ", reference " + std::to_string(theirs));
        }
    }

    static void compareMaps(Mismatches& out) {
        const RefPosition pos = refCurrentPosition();
        const Bitboard white = attackMap(WHITE), black = attackMap(BLACK);
        if (white != refAttackMap(pos.grid, WHITE) || black != refAttackMap(pos.grid, BLACK))
            out.note(refFen(pos) + ": attack maps");
        for (int s = 0; s < 64; ++s) {
            if (pos.grid[s] == EMPTY || pos.grid[s] % 6 == PAWN) continue;
            const int mine = pieceMobility(s, white, black), theirs = refMobility(pos.grid, s, white, black);
            if (mine != theirs)
                out.note(refFen(pos) + ": mobility on " + squareName(s) + " " + std::to_string(mine) + ", reference " +
                         std::to_string(theirs));
        }
    }

    static void compareExchanges(Mismatches& out) {
        const RefPosition pos = refCurrentPosition();
        const PositionSnapshot before = PositionSnapshot::take();
        for (int s = 0; s < 64; ++s) {
            const int from = refLeastValuableAttacker(pos.grid, s, pos.side);
            Move expected = NO_MOVE;
            if (from >= 0) {
                const int piece = pos.grid[from];
                const bool promotes = piece % 6 == PAWN && (refRank(s) == 0 || refRank(s) == 7);
                expected = promotes ? makeMoveValue(from, s, piece, CAPTURE_PROMOTION, QUEEN)
                                    : makeMoveValue(from, s, piece, CAPTURE);
            }
            if (leastValuableAttacker(s) != expected)
                out.note(refFen(pos) + ": least valuable attacker of " + squareName(s));
            if (refColour(pos.grid[s]) != refOther(pos.side)) continue;
            const int mine = staticExchange(s), theirs = refStaticExchange(pos.grid, s, pos.side);
            if (mine != theirs)
                out.note(refFen(pos) + ": exchange on " + squareName(s) + " " + std::to_string(mine) + ", reference " +
                         std::to_string(theirs));
            if (!(PositionSnapshot::take() == before)) out.note(refFen(pos) + ": exchange changed the position");
        }
    }

    static void compareAll(RefCoverage& cov, Mismatches& out) {
        compareEvaluation(cov, out);
        compareMaps(out);
        compareExchanges(out);
    }

    // Random legal games from every bench position, each position seen with both sides to move.
    static void walkBenchPositions(RefCoverage& cov, Mismatches& out, int walks, int plies) {
        for (int i = 0; i < BENCH_POSITION_COUNT; ++i) {
            std::mt19937 rng(1000 + i);
            setFen(benchPositions[i]);
            for (int w = 0; w < walks; ++w) {
                int made = 0;
                for (; made < plies; ++made) {
                    compareAll(cov, out);
                    makeNullMove();
                    compareAll(cov, out);
                    unmakeNullMove();
                    MoveList list;
                    legalMoves(list);
                    if (list.count == 0) break;
                    makeMove(list.moves[rng() % list.count]);
                }
                for (; made > 0; --made) unmakeMove();
            }
        }
    }

    // A set-up with one trapped-piece pattern or knight outpost planted, or a sparse pawnless
    // ending, or pieces anywhere, with random extra men, castling rights and side to move.
    static std::string randomPlacement(std::mt19937& rng) {
        Grid g;
        g.fill(EMPTY);
        const auto put = [&](int piece, int s) {
            if (piece % 6 == KING)
                for (int& q : g)
                    if (q == piece) q = EMPTY;
            g[s] = piece;
        };
        const auto emptySquare = [&] {
            for (;;) {
                const int s = int(rng() % 64);
                if (g[s] == EMPTY) return s;
            }
        };
        const int style = int(rng() % 4);
        if (style == 0) {
            for (const auto& group : refPatternGroups(REF_PATTERNS[rng() % 22]))
                for (const RefAtom& atom : group[rng() % group.size()])
                    put(atom.piece, atom.squares[rng() % atom.squares.size()]);
        } else if (style == 1) {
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
        const std::string men = style == 2 ? "NBNBNBRQ" : "PPPPPNBRQ";
        const int extras = style == 2 ? int(rng() % 4) : int(rng() % 22);
        for (int i = 0; i < extras; ++i) {
            const int kind = int(std::string("KQBNRP").find(men[rng() % men.size()]));
            int s = emptySquare();
            while (kind == PAWN && (refRank(s) == 0 || refRank(s) == 7) && rng() % 30) s = emptySquare();
            put(refPiece(rng() % 2 ? WHITE : BLACK, kind), s);
        }
        int castle = 0;
        if (g[4] == WK && g[7] == WR && rng() % 2) castle |= 1;
        if (g[4] == WK && g[0] == WR && rng() % 2) castle |= 2;
        if (g[60] == BK && g[63] == BR && rng() % 2) castle |= 4;
        if (g[60] == BK && g[56] == BR && rng() % 2) castle |= 8;
        return refFen({g, rng() % 2 ? WHITE : BLACK, castle, 0});
    }

    static void placeRandomPositions(RefCoverage& cov, Mismatches& out, int count, unsigned seed) {
        std::mt19937 rng(seed);
        for (int done = 0; done < count;) {
            if (!setBoardFromFEN(randomPlacement(rng))) continue;   // more men than a game can have
            compareAll(cov, out);
            ++done;
        }
    }

    static void expectEveryRuleExercised(const RefCoverage& cov) {
        for (int i = 0; i < 22; ++i) EXPECT_GT(cov.patterns[i], 0) << "pattern " << i + 1;
        for (int n : {cov.outposts, cov.openAlone, cov.openShared, cov.halfOpenAlone, cov.halfOpenShared,
                      cov.shelterCharges, cov.kingSafetyTerms, cov.pawnlessDraws, cov.bishopPairs, cov.oneRightCharges,
                      cov.noRightCharges, cov.negativeFractionalSteps, cov.doubled, cov.isolated, cov.backward,
                      cov.passed})
            EXPECT_GT(n, 0);
    }
};
