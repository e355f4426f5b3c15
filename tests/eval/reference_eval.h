// A second evaluation, pawn structure and static exchange, written again from the rules in
// plain loops over a copy of the mailbox. It shares no table, set or helper with the engine's
// evaluation, so where the two disagree one of them has misread a rule.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/position.h"
#include "board/types.h"

using Grid = std::array<int, 64>;   // piece code on each square, EMPTY when empty
using SquareSet = std::uint64_t;    // bit s stands for square s

// Snapshot the reference works from, so later moves on the engine's position do not disturb it.
// The grid is copied square by square, but material is the balance the position carries, not a
// recount; a comparison therefore takes that number as given.
struct RefPosition {
    Grid grid;
    int side;
    // Bits 1 and 2 are White's king-side and queen-side rights, 4 and 8 Black's; 16 and 32 mark
    // that White or Black has castled, which lifts the charge for lost rights.
    int castle;
    int material;
};

// How often each rule fired, so that a comparison shows which rules it has exercised.
struct RefCoverage {
    // Indexed like REF_PATTERNS, so both must keep the same length and order.
    int patterns[22] = {};
    int outposts = 0;
    int openAlone = 0, openShared = 0, halfOpenAlone = 0, halfOpenShared = 0;
    int shelterCharges = 0;
    int kingSafetyTerms = 0;
    int pawnlessDraws = 0;
    int bishopPairs = 0;
    // Counted per side, so one evaluation can add two. Both rise even in phase 2, where the charge
    // itself is zero.
    int oneRightCharges = 0, noRightCharges = 0;
    int negativeFractionalSteps = 0;   // a weighted step where truncation toward zero is not the floor
    int doubled = 0, isolated = 0, backward = 0, passed = 0;
};

inline RefPosition refCurrentPosition(const Position& position) {
    RefPosition p{};
    for (int s = 0; s < 64; ++s) p.grid[s] = position.mb[s];
    p.side = position.moving_side;
    p.castle = position.castle_flags;
    p.material = position.material_balance;
    return p;
}

inline int refFile(int s) { return s % 8; }
inline int refRank(int s) { return s / 8; }
// Answers -1 off the board, so a step past the h-file does not wrap: from h1 (7) one file right is
// file 8, giving -1 and not a2 (8).
inline int refSquare(int file, int rank) {
    return file < 0 || file > 7 || rank < 0 || rank > 7 ? -1 : 8 * rank + file;
}
// Flips the rank and keeps the file, a2 (8) to a7 (48), so Black's pieces can be looked up in
// tables written for White.
inline int refMirror(int s) { return refSquare(refFile(s), 7 - refRank(s)); }
// EMPTY is tested first because its code belongs to no colour; the -1 then compares unequal to
// both.
inline int refColour(int piece) { return piece == EMPTY ? -1 : piece < 6 ? WHITE : BLACK; }
inline int refPiece(int colour, int kind) { return colour == WHITE ? kind : kind + 6; }
inline int refOther(int colour) { return colour == WHITE ? BLACK : WHITE; }
// -7.5 becomes -7, where the floor would be -8.
inline int refTruncate(double x) { return static_cast<int>(x); }   // toward zero

// From 0 on the rim to 3 on d4, e4, d5 and e5, which keeps it inside the four entries of
// refBishopValue.
inline int refDistanceToEdge(int s) {
    return std::min({refFile(s), 7 - refFile(s), refRank(s), 7 - refRank(s)});
}
// 14 less the file and rank distances added together: 14 on the same square, 13 for a neighbour on
// a file or rank, 0 from a1 to h8.
inline int refCloseness(int a, int b) {
    return 14 - std::abs(refFile(a) - refFile(b)) - std::abs(refRank(a) - refRank(b));
}

// ---- attacks, walked on the grid ----

inline constexpr int KING_STEPS[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
// Offsets are file first, then rank, as in the other direction tables.
inline constexpr int KNIGHT_JUMPS[8][2] = {{1, 2}, {2, 1}, {-1, 2}, {-2, 1}, {1, -2}, {2, -1}, {-1, -2}, {-2, -1}};
inline constexpr int DIAGONALS[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
inline constexpr int LINES[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Single steps, dropped when they leave the board. Occupancy is not looked at, so squares holding
// the piece's own side stay in the set.
inline SquareSet refSteps(int s, const int (*d)[2], int n) {
    SquareSet set = 0;
    for (int i = 0; i < n; ++i) {
        const int t = refSquare(refFile(s) + d[i][0], refRank(s) + d[i][1]);
        if (t >= 0) set |= SquareSet{1} << t;
    }
    return set;
}

inline SquareSet refRays(const Grid& g, int s, const int (*d)[2], int n) {
    SquareSet set = 0;
    for (int i = 0; i < n; ++i) {
        for (int k = 1;; ++k) {
            // Measured from s afresh for each k, so the edge shows up as -1 and bounds a loop that
            // has no limit of its own.
            const int t = refSquare(refFile(s) + k * d[i][0], refRank(s) + k * d[i][1]);
            if (t < 0) break;
            // Added before the occupancy test: the blocking square belongs to the set whatever its
            // colour, which is how defended pieces count as attacked.
            set |= SquareSet{1} << t;
            if (g[t] != EMPTY) break;
        }
    }
    return set;
}

// Both forward diagonals, whether or not anything stands there to be taken. A pawn on its last
// rank gets the empty set.
inline SquareSet refPawnCaptures(int s, int colour) {
    const int forward = colour == WHITE ? 1 : -1;
    const int d[2][2] = {{-1, forward}, {1, forward}};
    return refSteps(s, d, 2);
}

// The squares the piece on s attacks on the grid's occupancy.
inline SquareSet refAttacks(const Grid& g, int s) {
    // The square must be occupied, since the kind is read from the code modulo 6; callers test for
    // EMPTY first.
    const int piece = g[s];
    switch (piece % 6) {
        case KING: return refSteps(s, KING_STEPS, 8);
        case KNIGHT: return refSteps(s, KNIGHT_JUMPS, 8);
        case BISHOP: return refRays(g, s, DIAGONALS, 4);
        case ROOK: return refRays(g, s, LINES, 4);
        case QUEEN: return refRays(g, s, DIAGONALS, 4) | refRays(g, s, LINES, 4);
        // Pawns are what remains, and the one kind whose attacks depend on colour.
        default: return refPawnCaptures(s, refColour(piece));
    }
}

inline SquareSet refAttackMap(const Grid& g, int colour) {
    SquareSet set = 0;
    for (int s = 0; s < 64; ++s)
        if (g[s] != EMPTY && refColour(g[s]) == colour) set |= refAttacks(g, s);
    return set;
}

// s must lie in 0 to 63; a shift by -1 would be undefined, so refSquare's off-board answer may not
// be passed here.
inline bool refHolds(SquareSet set, int s) { return (set >> s) & 1; }
inline int refOn(const Grid& g, int s) { return s < 0 ? EMPTY : g[s]; }   // EMPTY off the board

// Attacked squares that hold no piece of the same colour and are not attacked by the other side.
// Pins are ignored. A rook reaches at most 14, a bishop 13 and a knight 8, so the count always
// fits the mobility tables.
inline int refMobility(const Grid& g, int s, SquareSet whiteMap, SquareSet blackMap) {
    const int colour = refColour(g[s]);
    const SquareSet opposing = colour == WHITE ? blackMap : whiteMap;
    const SquareSet attacked = refAttacks(g, s);
    int m = 0;
    for (int t = 0; t < 64; ++t)
        if (refHolds(attacked, t) && refColour(g[t]) != colour && !refHolds(opposing, t)) ++m;
    return m;
}

// Counts queens, rooks, bishops and knights of both colours, 14 at the start of a game. Twelve or
// more is phase 0, five to eleven phase 1, fewer phase 2; the result indexes the three-entry
// tables and factors.
inline int refPhase(const Grid& g) {
    int n = 0;
    for (int piece : g)
        if (piece != EMPTY && piece % 6 != KING && piece % 6 != PAWN) ++n;
    return n >= 12 ? 0 : n >= 5 ? 1 : 2;
}

// ---- tables as printed, rank 8 in the top row ----

inline int refPrinted(const int (&table)[8][8], int s) { return table[7 - refRank(s)][refFile(s)]; }

// Serves phases 0 and 1. The last row is rank 1, so c1 and g1 earn 40 while e1 costs 20; Black's
// king is mirrored before the lookup.
inline constexpr int REF_KING_OPENING[8][8] = {
    {-40, -40, -40, -40, -40, -40, -40, -40}, {-40, -40, -40, -40, -40, -40, -40, -40},
    {-40, -40, -40, -40, -40, -40, -40, -40}, {-40, -40, -40, -40, -40, -40, -40, -40},
    {-40, -40, -40, -40, -40, -40, -40, -40}, {-40, -40, -40, -40, -40, -40, -40, -40},
    {-20, -20, -20, -20, -20, -20, -20, -20}, {0, 20, 40, -20, -20, -20, 40, 20},
};
// Doubled where it is used. The rows read the same from top and bottom, so mirroring changes
// nothing here.
inline constexpr int REF_KNIGHT[8][8] = {
    {-9, -6, -3, -3, -3, -3, -6, -9}, {-6, -3, 3, 3, 3, 3, -3, -6}, {-3, 3, 7, 7, 7, 7, 3, -3},
    {-3, 3, 7, 7, 7, 7, 3, -3},       {-3, 3, 7, 7, 7, 7, 3, -3},   {-3, 3, 7, 7, 7, 7, 3, -3},
    {-6, -3, 3, 3, 3, 3, -3, -6},     {-9, -6, -3, -3, -3, -3, -6, -9},
};
// Nonzero only on files b to g of ranks 5 and 6. refEvaluate uses a nonzero entry as the gate to
// the outpost test, which also keeps that test's neighbouring squares on the board.
inline constexpr int REF_OUTPOST[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},      {0, 0, 0, 0, 0, 0, 0, 0}, {0, 25, 50, 50, 50, 50, 25, 0},
    {0, 10, 25, 25, 25, 25, 10, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},      {0, 0, 0, 0, 0, 0, 0, 0},
};
// Scaled by squareFactor at use. The only negative entries are d2 and e2, where an unmoved centre
// pawn costs 5 before scaling.
inline constexpr int REF_PAWN_SQUARE[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},     {5, 15, 10, 20, 20, 10, 15, 5}, {4, 12, 8, 16, 16, 8, 12, 4},
    {3, 9, 6, 12, 12, 6, 9, 3},   {2, 6, 4, 8, 8, 4, 6, 2},       {1, 3, 2, 4, 4, 2, 3, 1},
    {0, 0, 0, -5, -5, 0, 0, 0},   {0, 0, 0, 0, 0, 0, 0, 0},
};
// The rank 2 row is zero, so a passed pawn still at home is counted in the coverage but adds
// nothing.
inline constexpr int REF_PASSED[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},   {5, 20, 5, 20, 20, 5, 20, 5}, {4, 16, 4, 16, 16, 4, 16, 4},
    {3, 12, 3, 12, 12, 3, 12, 3}, {2, 8, 2, 8, 8, 2, 8, 2},     {1, 4, 1, 4, 4, 1, 4, 1},
    {0, 0, 0, 0, 0, 0, 0, 0},   {0, 0, 0, 0, 0, 0, 0, 0},
};

inline int refKingValue(int phase, int s) {
    if (phase < 2) return refPrinted(REF_KING_OPENING, s);
    // In the last phase the king is drawn to the centre: e4 gives 10 * (3 + 3) = 60, a corner 0.
    return 10 * (std::min(refFile(s), 7 - refFile(s)) + std::min(refRank(s), 7 - refRank(s)));
}
inline int refQueenValue(int s) { return refDistanceToEdge(s); }
inline int refRookValue(int phase, int s) {
    const int seventh[3] = {75, 30, 10};
    // Rank index 6 is the seventh rank. Black's squares arrive already mirrored, so for Black this
    // is the second.
    if (refRank(s) == 6) return seventh[phase];
    if (refRank(s) == 0 && refFile(s) >= 2 && refFile(s) <= 5) return 2;
    return 0;
}
inline int refBishopValue(int s) {
    const int byDistance[4] = {-3, 0, 3, 5};
    return byDistance[refDistanceToEdge(s)];
}
inline int refOutpostValue(int phase, int s) { return phase == 2 ? 0 : refPrinted(REF_OUTPOST, s); }

// The mobility tables are indexed by refMobility's count and scaled at use, by 1.5 for rooks and
// 1.2 for bishops and knights.
inline constexpr int REF_ROOK_MOBILITY[15] = {-2, -1, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6};
inline constexpr int REF_BISHOP_MOBILITY[15] = {-4, -2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
inline constexpr int REF_KNIGHT_MOBILITY[9] = {-6, -2, 0, 4, 6, 8, 10, 12, 14};

// Per rook and indexed by phase; shared means another rook of the same colour stands on the file.
// Both rooks of a pair collect the shared value, so two on an open file in phase 0 bring 56 + 56 =
// 112.
inline constexpr int REF_OPEN_ALONE[3] = {75, 45, 15};
inline constexpr int REF_OPEN_SHARED[3] = {56, 34, 11};
inline constexpr int REF_HALF_ALONE[3] = {50, 30, 10};
inline constexpr int REF_HALF_SHARED[3] = {38, 23, 8};
inline constexpr int REF_BISHOP_PAIR[3] = {50, 50, 75};
inline constexpr int REF_NO_RIGHT[3] = {90, 70, 0};
inline constexpr int REF_ONE_RIGHT[3] = {45, 35, 0};

// t plus a weighted product, truncated; counts the steps where truncation is not the floor.
inline int refWeighted(int t, double product, RefCoverage& cov) {
    // Truncating at each step makes the order of steps part of the result: two steps of 1.5 from 0
    // give 1, then 2, not 3. Moving a term can therefore change a score by a point.
    const double sum = t + product;
    // The cast drops the fraction, so the inequality says there was one. From zero upwards
    // truncation and floor agree, hence the sign test.
    if (sum < 0 && sum != static_cast<double>(static_cast<long long>(sum))) ++cov.negativeFractionalSteps;
    return refTruncate(sum);
}

// ---- pawn structure ----

inline bool refPawnOn(const Grid& g, int piece, int fileFrom, int fileTo, int rankFrom, int rankTo) {
    // Clamping lets callers pass f - 1, r - 1 or r + 1 without checking the edge: a range wholly
    // off the board becomes empty and the answer is false.
    for (int f = std::max(fileFrom, 0); f <= std::min(fileTo, 7); ++f)
        for (int r = std::max(rankFrom, 0); r <= std::min(rankTo, 7); ++r)
            if (g[refSquare(f, r)] == piece) return true;
    return false;
}

// Score from White's view: White's pawns from a1 upwards, then Black's, all through one running
// total because of the truncated steps. A lone white pawn on e4 in phase 2 gets 8 * 2.0 = 16,
// loses 5 * 3.0 as isolated to reach 1, and gains 8 * 3.5 as passed to end at 29.
inline int refPawnStructure(const Grid& g, int phase, RefCoverage& cov) {
    const double squareFactor[3] = {1.0, 1.5, 2.0};
    const double isolatedFactor[3] = {2.0, 1.0, 3.0};
    const double passedFactor[3] = {1.0, 1.5, 3.5};
    const auto doubled = [](int s) { return refRank(s) >= 1 && refRank(s) <= 6 ? 20 : 0; };
    const auto isolated = [](int s) { return refRank(s) >= 1 && refRank(s) <= 6 ? 5 : 0; };
    const auto backward = [](int s) {
        // The charge shrinks as the pawn advances and turns into a gain of 4 on its sixth rank.
        const int byRank[8] = {0, 10, 8, 4, 0, -4, 0, 0};
        return byRank[refRank(s)];
    };
    int t = 0;
    for (int s = 0; s < 64; ++s) {
        if (g[s] != WP) continue;
        const int f = refFile(s), r = refRank(s);
        t = refWeighted(t, refPrinted(REF_PAWN_SQUARE, s) * squareFactor[phase], cov);
        // Only pawns behind this one count, so of two on a file the front one alone is charged,
        // and of three the front two.
        if (refPawnOn(g, WP, f, f, 0, r - 1)) {
            t -= doubled(s);
            ++cov.doubled;
        }
        // Any rank on an adjacent file will do, so a neighbour far ahead or behind still saves the
        // pawn from being isolated.
        const bool neighbour = refPawnOn(g, WP, f - 1, f - 1, 0, 7) || refPawnOn(g, WP, f + 1, f + 1, 0, 7);
        if (!neighbour) {
            t = refWeighted(t, -(isolated(s) * isolatedFactor[phase]), cov);
            ++cov.isolated;
        } else {
            // Strictly lower ranks: with white pawns on d2 and e2 only, neither is behind the
            // other and both count as backward. An isolated pawn never reaches this test.
            const bool behind = refPawnOn(g, WP, f - 1, f - 1, 0, r - 1) || refPawnOn(g, WP, f + 1, f + 1, 0, r - 1);
            if (!behind && !refPawnOn(g, BP, f, f, 0, 7)) {
                t -= backward(s);
                ++cov.backward;
            }
        }
        // Looks at the whole of the three files, so even a black pawn already left behind denies
        // the bonus.
        if (!refPawnOn(g, BP, f - 1, f + 1, 0, 7)) {
            t = refWeighted(t, refPrinted(REF_PASSED, s) * passedFactor[phase], cov);
            ++cov.passed;
        }
    }
    // Black's pass continues from White's total with the signs reversed. Lookups use the mirrored
    // square m, while the searches use real ranks, where behind a black pawn means r + 1 and up.
    for (int s = 0; s < 64; ++s) {
        if (g[s] != BP) continue;
        const int f = refFile(s), r = refRank(s), m = refMirror(s);
        t = refWeighted(t, -(refPrinted(REF_PAWN_SQUARE, m) * squareFactor[phase]), cov);
        if (refPawnOn(g, BP, f, f, r + 1, 7)) {
            t += doubled(m);
            ++cov.doubled;
        }
        const bool neighbour = refPawnOn(g, BP, f - 1, f - 1, 0, 7) || refPawnOn(g, BP, f + 1, f + 1, 0, 7);
        if (!neighbour) {
            t = refWeighted(t, isolated(m) * isolatedFactor[phase], cov);
            ++cov.isolated;
        } else {
            const bool behind = refPawnOn(g, BP, f - 1, f - 1, r + 1, 7) || refPawnOn(g, BP, f + 1, f + 1, r + 1, 7);
            if (!behind && !refPawnOn(g, WP, f, f, 0, 7)) {
                t += backward(m);
                ++cov.backward;
            }
        }
        if (!refPawnOn(g, WP, f - 1, f + 1, 0, 7)) {
            t = refWeighted(t, -(refPrinted(REF_PASSED, m) * passedFactor[phase]), cov);
            ++cov.passed;
        }
    }
    return t;
}

// ---- trapped pieces, in the table's own words ----
// Groups separated by ";" must all hold; a group holds when one of its "|" alternatives does;
// an alternative holds when every one of its atoms does; an atom "WB:a7,b8" holds when that
// piece stands on one of the squares named.

struct RefPattern {
    const char* text;
    // From White's view: negative when the trapped piece is white, positive when it is black.
    int value;
};

// Patterns are independent and their values add up: white bishops shut in on both a7 and h7 cost
// 240. The castled-rook rows need "|" because a rook on g1 fits a king on f1 but not one on g1.
inline const RefPattern REF_PATTERNS[22] = {
    {"WB:a7,b8 ; BP:b6 ; BP:c7", -120},
    {"WB:h7,g8 ; BP:g6 ; BP:f7", -120},
    {"WB:a6 ; BP:b5 ; BP:c6", -75},
    {"WB:h6 ; BP:g5 ; BP:f6", -75},
    {"BB:a2,b1 ; WP:b3 ; WP:c2", 120},
    {"BB:h2,g1 ; WP:g3 ; WP:f2", 120},
    {"BB:a3 ; WP:b4 ; WP:c3", 75},
    {"BB:h3 ; WP:g4 ; WP:f3", 75},
    {"WN:a8 ; BP:a7,c7", -150},
    {"WN:h8 ; BP:h7,f7", -150},
    {"WN:a7 ; BP:a6,c6 ; BP:b7", -120},
    {"WN:h7 ; BP:h6,f6 ; BP:g7", -120},
    {"BN:a1 ; WP:a2,c2", 150},
    {"BN:h1 ; WP:h2,f2", 150},
    {"BN:a2 ; WP:a3,c3 ; WP:b2", 120},
    {"BN:h2 ; WP:h3,f3 ; WP:g2", 120},
    {"WR:f1,g1,h2 ; WK:e1 ; WP:f2 ; WP:g2,g3 ; WP:h2,h3", -150},
    {"WK:f1 WR:g1,h1,h2 | WK:g1 WR:h1,h2 ; WP:f2,f3,f4 ; WP:g2,g3 ; WP:h2,h3", -150},
    {"WK:b1,c1,d1 ; WR:a1,b1,c1,a2 ; WP:c2 ; WP:b2,b3 ; WP:a2,a3", -150},
    {"BR:f8,g8,h7 ; BK:e8 ; BP:f7 ; BP:g7,g6 ; BP:h7,h6", 150},
    {"BK:f8 BR:g8,h8,h7 | BK:g8 BR:h8,h7 ; BP:f7,f6,f5 ; BP:g7,g6 ; BP:h7,h6", 150},
    {"BK:b8,c8,d8 ; BR:a8,b8,c8,a7 ; BP:c7 ; BP:b7,b6 ; BP:a7,a6", 150},
};

inline std::vector<std::string> refSplit(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    // The separator added at the end flushes the last part through the same branch as the others.
    for (char c : text + separator) {
        if (c == separator) {
            const std::size_t a = part.find_first_not_of(' '), b = part.find_last_not_of(' ');
            // Blanks around a part are trimmed and a part made only of blanks is dropped, so
            // repeated spaces yield no empty atoms.
            if (a != std::string::npos) parts.push_back(part.substr(a, b - a + 1));
            part.clear();
        } else {
            part += c;
        }
    }
    return parts;
}

struct RefAtom {
    int piece;
    std::vector<int> squares;
};

inline RefAtom refAtom(const std::string& text) {
    // The letters stand in the order of the piece codes, so the position found is the kind itself;
    // reordering either would break the patterns.
    const std::string kinds = "KQBNRP";
    RefAtom atom{refPiece(text[0] == 'W' ? WHITE : BLACK, int(kinds.find(text[1]))), {}};
    // Skips the colour, the kind and the colon. "WB:a7,b8" becomes the white bishop with squares
    // 48 and 57.
    for (const std::string& name : refSplit(text.substr(3), ','))
        atom.squares.push_back(refSquare(name[0] - 'a', name[1] - '1'));
    return atom;
}

// The pattern as groups of alternatives of atoms.
inline std::vector<std::vector<std::vector<RefAtom>>> refPatternGroups(const RefPattern& p) {
    std::vector<std::vector<std::vector<RefAtom>>> groups;
    // The blank must be split last: it also surrounds ";" and "|", and separates atoms only once
    // those are gone.
    for (const std::string& group : refSplit(p.text, ';')) {
        std::vector<std::vector<RefAtom>> alternatives;
        for (const std::string& alternative : refSplit(group, '|')) {
            std::vector<RefAtom> atoms;
            for (const std::string& atom : refSplit(alternative, ' ')) atoms.push_back(refAtom(atom));
            alternatives.push_back(atoms);
        }
        groups.push_back(alternatives);
    }
    return groups;
}

using RefGroups = std::vector<std::vector<std::vector<RefAtom>>>;

inline bool refPatternHolds(const Grid& g, const RefGroups& groups) {
    for (const auto& group : groups) {
        bool groupHolds = false;
        for (const auto& alternative : group) {
            // Starts true and is lowered by the first atom that fails; the group needs just one
            // alternative that keeps it.
            bool all = true;
            for (const RefAtom& atom : alternative)
                all = all && std::any_of(atom.squares.begin(), atom.squares.end(),
                                         [&](int s) { return g[s] == atom.piece; });
            groupHolds = groupHolds || all;
        }
        if (!groupHolds) return false;
    }
    return true;
}

inline int refTrapPatterns(const Grid& g, RefCoverage& cov) {
    // Parsed on the first call and kept, in the order of REF_PATTERNS, so that parsed[i], the
    // value and the counter belong together.
    static const std::vector<RefGroups> parsed = [] {
        std::vector<RefGroups> all;
        for (const RefPattern& p : REF_PATTERNS) all.push_back(refPatternGroups(p));
        return all;
    }();
    int sum = 0;
    for (int i = 0; i < 22; ++i) {
        if (refPatternHolds(g, parsed[i])) {
            sum += REF_PATTERNS[i].value;
            ++cov.patterns[i];
        }
    }
    return sum;
}

// ---- the evaluation ----

inline int refEvaluate(const RefPosition& pos, RefCoverage& cov) {
    const Grid& g = pos.grid;
    const SquareSet whiteMap = refAttackMap(g, WHITE), blackMap = refAttackMap(g, BLACK);
    const int p = refPhase(g);
    const int base = refPawnStructure(g, p, cov) + pos.material + refTrapPatterns(g, cov);

    // One king per side is expected; a missing one would be treated as standing on a1.
    int king[2] = {0, 0};
    for (int s = 0; s < 64; ++s) {
        if (g[s] == WK) king[WHITE] = s;
        if (g[s] == BK) king[BLACK] = s;
    }
    int safety[2];
    for (int c : {WHITE, BLACK}) {
        const int k = king[c], o = refOther(c);
        const SquareSet around = refSteps(k, KING_STEPS, 8);
        int pawns = 0;
        for (int s = 0; s < 64; ++s)
            if (refHolds(around, s) && g[s] == refPiece(c, PAWN)) ++pawns;
        // Own pawns on any of the eight squares around the king count, not just those in front:
        // none gives -30, three give 0.
        safety[c] = 10 * pawns - 30;
        bool charged = false;
        // The king's file and its neighbours. A file charges when it has no opposing pawn but an
        // opposing rook or queen, blocked or not.
        for (int f : {refFile(k) - 1, refFile(k) + 1, refFile(k)}) {
            if (f < 0 || f > 7) continue;
            bool opponentPawn = false, opponentHeavy = false;
            for (int r = 0; r < 8; ++r) {
                const int piece = g[refSquare(f, r)];
                opponentPawn = opponentPawn || piece == refPiece(o, PAWN);
                opponentHeavy = opponentHeavy || piece == refPiece(o, ROOK) || piece == refPiece(o, QUEEN);
            }
            if (!opponentPawn && opponentHeavy) charged = true;
        }
        // Charged once, however many of the files qualify.
        if (charged) {
            safety[c] -= 5;
            ++cov.shelterCharges;
        }
    }

    int t = refKingValue(p, king[WHITE]) + base - refKingValue(p, refMirror(king[BLACK]));
    // Pieces only, without pawns or kings, and separate from pos.material: it serves the draw test
    // and the scaling of king safety.
    int material[2] = {0, 0}, bishops[2] = {0, 0};
    for (int kind : {QUEEN, ROOK, BISHOP, KNIGHT}) {
        for (int c : {WHITE, BLACK}) {
            const int o = refOther(c);
            const bool white = c == WHITE;
            for (int s = 0; s < 64; ++s) {
                if (g[s] != refPiece(c, kind)) continue;
                // The piece tables take the mirrored square for Black; closeness, mobility and
                // file scans need the real one.
                const int ts = white ? s : refMirror(s);
                const int close = refCloseness(king[o], s);
                if (kind == QUEEN) {
                    t = white ? t + refQueenValue(ts) : t - refQueenValue(ts);
                    // Each piece near the opposing king lowers that king's safety: a queen beside
                    // it on a file costs 2 * 13 = 26, a rook or bishop 13 / 2 = 6, a knight 13.
                    safety[o] -= 2 * close;
                    material[c] += 975;
                } else if (kind == ROOK) {
                    t = white ? t + refRookValue(p, ts) : t - refRookValue(p, ts);
                    const int m = refMobility(g, s, whiteMap, blackMap);
                    t = white ? refWeighted(t, 1.5 * REF_ROOK_MOBILITY[m], cov)
                              : refWeighted(t, -(1.5 * REF_ROOK_MOBILITY[m]), cov);
                    bool anyPawn = false, ownPawn = false, otherRook = false;
                    for (int r = 0; r < 8; ++r) {
                        const int q = refSquare(refFile(s), r), piece = g[q];
                        anyPawn = anyPawn || piece == WP || piece == BP;
                        ownPawn = ownPawn || piece == refPiece(c, PAWN);
                        // Without q != s the rook would find itself and every file would look
                        // shared.
                        otherRook = otherRook || (q != s && piece == refPiece(c, ROOK));
                    }
                    int v = 0;
                    // Open means no pawn of either colour, half-open no own pawn; the order
                    // matters, because an open file also passes the second test.
                    if (!anyPawn) {
                        v = otherRook ? REF_OPEN_SHARED[p] : REF_OPEN_ALONE[p];
                        ++(otherRook ? cov.openShared : cov.openAlone);
                    } else if (!ownPawn) {
                        v = otherRook ? REF_HALF_SHARED[p] : REF_HALF_ALONE[p];
                        ++(otherRook ? cov.halfOpenShared : cov.halfOpenAlone);
                    }
                    t = white ? t + v : t - v;
                    safety[o] -= close / 2;
                    material[c] += 500;
                } else if (kind == BISHOP) {
                    ++bishops[c];
                    t = white ? refWeighted(t, 2.0 * refBishopValue(ts), cov)
                              : refWeighted(t, -(2.0 * refBishopValue(ts)), cov);
                    const int m = refMobility(g, s, whiteMap, blackMap);
                    t = white ? refWeighted(t, 1.2 * REF_BISHOP_MOBILITY[m], cov)
                              : refWeighted(t, -(1.2 * REF_BISHOP_MOBILITY[m]), cov);
                    safety[o] -= close / 2;
                    material[c] += 325;
                } else {
                    t = white ? refWeighted(t, 2.0 * refPrinted(REF_KNIGHT, ts), cov)
                              : refWeighted(t, -(2.0 * refPrinted(REF_KNIGHT, ts)), cov);
                    const int m = refMobility(g, s, whiteMap, blackMap);
                    t = white ? refWeighted(t, 1.2 * REF_KNIGHT_MOBILITY[m], cov)
                              : refWeighted(t, -(1.2 * REF_KNIGHT_MOBILITY[m]), cov);
                    safety[o] -= close;
                    material[c] += 325;
                    const int v = refOutpostValue(p, ts);
                    // Zero in phase 2 and off the outpost squares, so the neighbours read below
                    // are on the board.
                    if (v != 0) {
                        const int f = refFile(s), r = refRank(s);
                        const int opponentPawn = refPiece(o, PAWN);
                        const int front = refSquare(f, white ? r + 1 : r - 1);
                        // Opposing pawns must stand on both sides of the knight and directly in
                        // front of it.
                        bool ok = refOn(g, refSquare(f - 1, r)) == opponentPawn &&
                                  refOn(g, refSquare(f + 1, r)) == opponentPawn && refOn(g, front) == opponentPawn;
                        const SquareSet diagonals = refRays(g, s, DIAGONALS, 4);
                        const SquareSet jumps = refSteps(s, KNIGHT_JUMPS, 8);
                        for (int q = 0; q < 64; ++q) {
                            // The ray ends at the first piece, so a bishop screened by another
                            // piece does not spoil the outpost.
                            if (refHolds(diagonals, q) && g[q] == refPiece(o, BISHOP)) ok = false;
                            if (refHolds(jumps, q) && g[q] == refPiece(o, KNIGHT)) ok = false;
                        }
                        if (ok) {
                            t = white ? t + v : t - v;
                            ++cov.outposts;
                        }
                    }
                }
            }
        }
    }

    bool pawns = false;
    for (int piece : g) pawns = pawns || piece == WP || piece == BP;
    // 399 admits one minor piece (325) but neither two (650) nor a rook (500). Without pawns,
    // bishop against knight is scored 0, whatever the other terms say.
    if (!pawns && material[WHITE] <= 399 && material[BLACK] <= 399) {
        ++cov.pawnlessDraws;
        return 0;
    }
    // Two or more bishops earn the bonus once; the colours of their squares are not looked at.
    if (bishops[WHITE] >= 2) t += REF_BISHOP_PAIR[p];
    if (bishops[BLACK] >= 2) t -= REF_BISHOP_PAIR[p];
    cov.bishopPairs += (bishops[WHITE] >= 2) + (bishops[BLACK] >= 2);

    int units = 0;
    for (int piece : g)
        if (piece != EMPTY && piece != WP && piece != BP) ++units;
    // Kings are included in the count, so with both on the board at least four other pieces are
    // needed.
    if (units > 5) {
        // A king's safety weighs more the more material the opponent has: against a full set
        // (3275) a safety of -30 gives -98250 / 3300 = -29. Each quotient is truncated by itself,
        // so joining them could shift the score.
        t += (material[BLACK] * safety[WHITE]) / 3300 - (material[WHITE] * safety[BLACK]) / 3300;
        ++cov.kingSafetyTerms;
    }

    const auto charge = [&](int castled, int kingSide, int queenSide) {
        if (pos.castle & castled) return 0;
        // Both rights held costs nothing, one lost costs half, both lost the full charge.
        const int held = ((pos.castle & kingSide) != 0) + ((pos.castle & queenSide) != 0);
        if (held == 0) {
            ++cov.noRightCharges;
            return REF_NO_RIGHT[p];
        }
        if (held == 1) {
            ++cov.oneRightCharges;
            return REF_ONE_RIGHT[p];
        }
        return 0;
    };
    t -= charge(16, 1, 2);
    t += charge(32, 4, 8);
    return pos.side == WHITE ? t : -t;
}

// ---- static exchange ----

inline int refSeeValue(int piece) {
    // In pawns, by piece code: king, queen, bishop, knight, rook, pawn. The king's 0 means taking
    // it gains nothing.
    const int byKind[6] = {0, 9, 3, 3, 5, 1};
    return byKind[piece % 6];
}

inline bool refAttackedBy(const Grid& g, int s, int colour) {
    for (int q = 0; q < 64; ++q)
        if (g[q] != EMPTY && refColour(g[q]) == colour && refHolds(refAttacks(g, q), s)) return true;
    return false;
}

// The side's cheapest piece attacking s (lowest square within a kind), or -1.
inline int refLeastValuableAttacker(const Grid& g, int s, int side) {
    // Rising value, not code order, with the king last because it has a condition of its own.
    for (int kind : {PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING}) {
        for (int q = 0; q < 64; ++q) {
            if (g[q] != refPiece(side, kind) || !refHolds(refAttacks(g, q), s)) continue;
            // The king may capture only when nothing of the other side attacks s.
            if (kind == KING && refAttackedBy(g, s, refOther(side))) continue;
            return q;
        }
    }
    return -1;
}

// The grid is passed by value, so each level plays its capture on a copy and the caller's stays as
// it was. Emptying the capturer's square opens the lines behind it for the next search. Every
// capture removes a piece, so the recursion ends.
inline int refStaticExchange(Grid g, int s, int side) {
    const int from = refLeastValuableAttacker(g, s, side);
    if (from < 0) return 0;
    const int captured = g[s];
    // Testing both end ranks serves both colours, as a pawn never captures onto its own first
    // rank. The gain ignores the promotion, but whoever retakes wins a queen.
    const bool promotes = g[from] % 6 == PAWN && (refRank(s) == 0 || refRank(s) == 7);
    g[s] = promotes ? refPiece(side, QUEEN) : g[from];
    g[from] = EMPTY;
    const int reply = refStaticExchange(g, s, refOther(side));
    // A recapture that gains anything makes the result 0, even when a pawn has just taken a queen.
    // Results are thus never negative: either 0 or the full value of the first piece taken.
    return reply > 0 ? 0 : refSeeValue(captured) - reply;
}

// ---- FEN of a grid, for the messages ----

inline std::string refFen(const RefPosition& pos) {
    // Indexed by piece code, White's six first.
    const std::string letters = "KQBNRPkqbnrp";
    std::string fen;
    for (int r = 7; r >= 0; --r) {
        int run = 0;
        for (int f = 0; f < 8; ++f) {
            const int piece = pos.grid[refSquare(f, r)];
            if (piece == EMPTY) {
                ++run;
                continue;
            }
            if (run) fen += char('0' + run);
            run = 0;
            fen += letters[piece];
        }
        // Closes a run that reaches the h-file; without it an empty rank would lose its 8.
        if (run) fen += char('0' + run);
        if (r) fen += '/';
    }
    // The castled bits 16 and 32 have no place in a FEN, and the en passant field and counters are
    // fixed, so a position that has castled is not fully restored from this string.
    fen += pos.side == WHITE ? " w " : " b ";
    std::string rights;
    if (pos.castle & 1) rights += 'K';
    if (pos.castle & 2) rights += 'Q';
    if (pos.castle & 4) rights += 'k';
    if (pos.castle & 8) rights += 'q';
    return fen + (rights.empty() ? "-" : rights) + " - 0 1";
}
