/*
 * Scores a position in whole numbers where a pawn is worth 100, first as White less Black and at
 * the end from the side to move's view. initEval fills the file, distance and outpost tables that
 * evaluate reads, so it has to run first. evaluate picks the game phase, looks up the sliders'
 * attacks, starts a running total from pawns, material and trap patterns, then passes one
 * PieceTerms record through the add functions. These also collect king safety and material per
 * colour, which the closing terms combine once both sides are complete.
 */
#include "eval/eval.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>

#include "board/assertion.h"
#include "board/position.h"
#include "eval/pawns.h"
#include "movegen/attacks.h"

// Runs from 0 on the rim to 3 on d4, e4, d5 and e5; c4 has file 2 and rank 3, which gives 2.
static constexpr int edgeDistance(Square s) {
    return std::min(std::min(fileOf(s), 7 - fileOf(s)), std::min(rankOf(s), 7 - rankOf(s)));
}

static constexpr SquareTable kingOpeningTable = fromDisplay({
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -20, -20, -20, -20, -20, -20, -20, -20,
      0,  20,  40, -20, -20, -20,  40,  20,
});

// In the endgame the king heads for the centre.
static constexpr SquareTable kingEndgameTable = [] {
    SquareTable t{};
    // The two distances are summed here, while edgeDistance takes the smaller, so a king on the
    // rim still gains by walking towards the middle: a1 scores 0, a4 scores 30 and e4 scores 60.
    for (int s = 0; s < 64; ++s)
        t[s] = 10 * (std::min(fileOf(s), 7 - fileOf(s)) + std::min(rankOf(s), 7 - rankOf(s)));
    return t;
}();

// Indexed by phase, 0 to 2; the first two phases share the sheltering table and phase 2 is the
// endgame.
static constexpr SquareTable kingTable[3] = {kingOpeningTable, kingOpeningTable, kingEndgameTable};

static constexpr SquareTable queenTable = [] {
    SquareTable t{};
    for (int s = 0; s < 64; ++s) t[s] = edgeDistance(s);
    return t;
}();

// Squares 48 to 55 are the seventh rank and 2 to 5 are c1 to f1. The table is written from White's
// side; Black's rooks reach it through fromWhite.
static constexpr SquareTable rookTableFor(int seventhRank) {
    SquareTable t{};
    for (int s = 48; s < 56; ++s) t[s] = seventhRank;
    for (int s = 2; s <= 5; ++s) t[s] = 2;
    return t;
}
// The seventh rank loses value as the phase advances: 75, 30, then 10.
static constexpr SquareTable rookTable[3] = {rookTableFor(75), rookTableFor(30), rookTableFor(10)};

// addBishops doubles these values, so a bishop's square counts from -6 on the rim to 10 in the
// centre.
static constexpr SquareTable bishopTable = [] {
    constexpr int byDistance[4] = {-3, 0, 3, 5};
    SquareTable t{};
    for (int s = 0; s < 64; ++s) t[s] = byDistance[edgeDistance(s)];
    return t;
}();

static constexpr SquareTable knightTable = fromDisplay({
    -9, -6, -3, -3, -3, -3, -6, -9,
    -6, -3,  3,  3,  3,  3, -3, -6,
    -3,  3,  7,  7,  7,  7,  3, -3,
    -3,  3,  7,  7,  7,  7,  3, -3,
    -3,  3,  7,  7,  7,  7,  3, -3,
    -3,  3,  7,  7,  7,  7,  3, -3,
    -6, -3,  3,  3,  3,  3, -3, -6,
    -9, -6, -3, -3, -3, -3, -6, -9,
});

static constexpr SquareTable knightOutpostMiddlegame = fromDisplay({
    0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,
    0, 25, 50, 50, 50, 50, 25,  0,
    0, 10, 25, 25, 25, 25, 10,  0,
    0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,
});
// The endgame table is all zeros, which switches outposts off in phase 2. initEval builds its
// masks from table 0, so a later phase may hold a bonus only on squares where table 0 has one.
static constexpr SquareTable knightOutpostTable[3] = {knightOutpostMiddlegame, knightOutpostMiddlegame, {}};

// Mobility values already multiplied by their weights (1.5 for rooks, 1.2 for minor pieces),
// each product formed in double precision as the running total takes it.
template <std::size_t N>
static constexpr std::array<double, N> weighted(const std::array<int, N>& values, double weight) {
    std::array<double, N> w{};
    for (std::size_t m = 0; m < N; ++m) w[m] = values[m] * weight;
    return w;
}
// The index is the mobility count. A rook attacks at most 14 squares, a bishop at most 13 and a
// knight at most 8, so 15 and 9 entries cover every count and the lookups need no bounds check.
static constexpr auto rookMobility = weighted<15>({-2, -1, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}, 1.5);
static constexpr auto bishopMobility = weighted<15>({-4, -2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 1.2);
static constexpr auto knightMobility = weighted<9>({-6, -2, 0, 4, 6, 8, 10, 12, 14}, 1.2);

// The same products as whole-number terms, by colour (Black's negated): [colour][mobility].
template <std::size_t N>
static constexpr std::array<std::array<ScaledTerm, N>, 2> termsByColour(const std::array<double, N>& products) {
    // Black's term is made from the negated product rather than by negating White's finished term,
    // so each sign gets its own conversion; allExactlyScaled therefore tests both signs too.
    std::array<std::array<ScaledTerm, N>, 2> terms{};
    for (std::size_t m = 0; m < N; ++m) {
        terms[WHITE][m] = scaledTerm(products[m]);
        terms[BLACK][m] = scaledTerm(-products[m]);
    }
    return terms;
}
template <std::size_t N>
static constexpr bool allExactlyScaled(const std::array<double, N>& products) {
    for (double product : products)
        if (!exactlyScaled(product) || !exactlyScaled(-product)) return false;
    return true;
}
// A mobility value or weight that the scaled form cannot carry exactly stops the build here
// instead of quietly shifting scores.
static_assert(allExactlyScaled(rookMobility) && allExactlyScaled(bishopMobility) && allExactlyScaled(knightMobility));
static constexpr auto rookMobilityTerm = termsByColour(rookMobility);
static constexpr auto bishopMobilityTerm = termsByColour(bishopMobility);
static constexpr auto knightMobilityTerm = termsByColour(knightMobility);

static constexpr int QUEEN_MATERIAL = kindValue[QUEEN], ROOK_MATERIAL = kindValue[ROOK];
static constexpr int MINOR_MATERIAL = kindValue[KNIGHT];
// addBishops and addKnights both add MINOR_MATERIAL, which is taken from the knight, so the two
// kinds must keep the same value.
static_assert(kindValue[BISHOP] == kindValue[KNIGHT]);

// The files beside a square's own file, empty past the a and h files. kingSafetyStart relies on an
// empty set matching no heavy piece.
static Bitboard leftFile[64];
static Bitboard rightFile[64];
// 14 less the files and ranks between two squares, 0 to 14: bytes, so that the table stays small
// and halving it needs no sign.
static std::uint8_t closeness[64][64];
// The three squares that must all hold enemy pawns for an outpost bonus: both neighbours on the
// rank and the square in front. White's mask around d6 is c6, e6 and d7; Black's around d3 is c3,
// e3 and d2.
static Bitboard outpostMask[2][64];  // [colour][square]

void initEval() {
    // The file sets come first, because leftFile and rightFile are copied from fileSet in the loop
    // below.
    initPawnSets();
    for (Square s = 0; s < 64; ++s) {
        leftFile[s] = fileOf(s) > 0 ? fileSet[s - 1] : 0;
        rightFile[s] = fileOf(s) < 7 ? fileSet[s + 1] : 0;
        for (Square o = 0; o < 64; ++o)
            closeness[s][o] =
                std::uint8_t(14 - std::abs(fileOf(s) - fileOf(o)) - std::abs(rankOf(s) - rankOf(o)));
        // outpost squares lie on files b to g, so both neighbours stay on the rank
        outpostMask[WHITE][s] = knightOutpostTable[0][s] ? squareBit(s - 1) | squareBit(s + 1) | squareBit(s + 8) : 0;
        // Flipping the rank with s ^ 56 reads White's table from Black's side, and s - 8 is the
        // square in front of a black piece.
        outpostMask[BLACK][s] =
            knightOutpostTable[0][s ^ 56] ? squareBit(s - 1) | squareBit(s + 1) | squareBit(s - 8) : 0;
    }
}

// Pawn captures are shifts of the whole pawn set, and a shift past the edge would wrap round: a
// pawn on a4 (24) shifted by 7 lands on h4 (31). Masking off the edge file first prevents that.
static constexpr Bitboard NOT_FILE_A = ~0x0101010101010101ULL;
static constexpr Bitboard NOT_FILE_H = ~0x8080808080808080ULL;

// Every square the colour's pieces attack, with rookAt and bishopAt giving the attacks of the
// rook or bishop on a square.
template <class RookAt, class BishopAt>
static inline Bitboard attacksOf(const Position& pos, int colour, RookAt rookAt, BishopAt bishopAt) {
    // Black's piece codes are White's plus 6. The rook and bishop lookups are parameters so that
    // evaluate can hand in attacks it has already stored, while attackMap computes them afresh.
    const int o = colour == WHITE ? 0 : 6;
    const Bitboard pawns = pos.board_desc[WP + o];
    // A white pawn on e4 (28) gives d5 (35) and f5 (37); a black pawn on e5 (36) gives d4 (27) and
    // f4 (29).
    Bitboard a = colour == WHITE ? ((pawns & NOT_FILE_A) << 7) | ((pawns & NOT_FILE_H) << 9)
                                 : ((pawns & NOT_FILE_A) >> 9) | ((pawns & NOT_FILE_H) >> 7);
    for (Bitboard b = pos.board_desc[WK + o]; b; b &= b - 1) a |= kingAttacks[bitScan(b)];
    for (Bitboard b = pos.board_desc[WQ + o]; b; b &= b - 1) a |= queenAttacks(pos.board_desc, bitScan(b));
    for (Bitboard b = pos.board_desc[WR + o]; b; b &= b - 1) a |= rookAt(bitScan(b));
    for (Bitboard b = pos.board_desc[WB + o]; b; b &= b - 1) a |= bishopAt(bitScan(b));
    for (Bitboard b = pos.board_desc[WN + o]; b; b &= b - 1) a |= knightAttacks[bitScan(b)];
    return a;
}

// Builds one colour's map from the layers alone, in the form that evaluate and pieceMobility take.
Bitboard attackMap(const Position& pos, int colour) {
    return attacksOf(
        pos, colour, [&pos](Square s) { return rookAttacks(pos.board_desc, s); },
        [&pos](Square s) { return bishopAttacks(pos.board_desc, s); });
}

// Attacked squares that are neither the piece's own nor attacked by the other colour.
static inline int mobility(const Position& pos, Bitboard attacks, int colour, Bitboard whiteAttacks,
                           Bitboard blackAttacks) {
    // An enemy piece may be counted as a target, but not when its own side attacks that square.
    const Bitboard own = pos.board_desc[colour == WHITE ? WHITE_OCCUPIED_idx : BLACK_OCCUPIED_idx];
    return popCount(attacks & ~own & ~(colour == WHITE ? blackAttacks : whiteAttacks));
}

// The piece is read from the mailbox and its attacks from the layers, so the two must agree. Kings
// and queens are handled here although evaluate gives them no mobility term; a pawn is not a valid
// argument and runs into the assertion.
int pieceMobility(const Position& pos, Square s, Bitboard whiteAttacks, Bitboard blackAttacks) {
    const int piece = pos.mb[s];
    if (piece == EMPTY) return 0;
    Bitboard attacks = 0;
    switch (kindOf(piece)) {
        case KING: attacks = kingAttacks[s]; break;
        case QUEEN: attacks = queenAttacks(pos.board_desc, s); break;
        case BISHOP: attacks = bishopAttacks(pos.board_desc, s); break;
        case KNIGHT: attacks = knightAttacks[s]; break;
        case ROOK: attacks = rookAttacks(pos.board_desc, s); break;
        default: engineAssert(false, "false", "eval", 1553);
    }
    return mobility(pos, attacks, colorOf(piece), whiteAttacks, blackAttacks);
}

// The name must be a lower-case file letter and a rank digit: "e4" gives file 4 and rank 3, square
// 28. Being consteval, it costs nothing at run time.
static consteval Square sq(const char* name) { return makeSquare(name[0] - 'a', name[1] - '1'); }

// The squares, as a set.
static consteval Bitboard squares(std::initializer_list<const char*> names) {
    Bitboard set = 0;
    for (const char* name : names) set |= squareBit(sq(name));
    return set;
}

// Trapped pieces and blocked rooks, read from the mailbox; each pattern counts once. Every
// pattern needs one piece on one of a few squares, so a group whose piece stands on none of them
// is passed over whole.
int trapPatterns(const Position& pos) {
    // The patterns read the mailbox and the group tests read the layers, so a mailbox out of step
    // with the layers would lose or invent patterns.
    auto on = [&pos](int piece, Square s) { return pos.mb[s] == piece; };
    auto anyOn = [&pos](int piece, Bitboard set) { return (pos.board_desc[piece] & set) != 0; };
    int v = 0;
    // The set must name every square on which the group's patterns look for this piece; a new
    // pattern with another square has to extend it, or it is skipped. The same holds for each
    // group below.
    if (anyOn(WB, squares({"a7", "b8", "h7", "g8", "a6", "h6"}))) {
        // A white bishop on a7 behind black pawns on b6 and c7 costs White 120. The sum is White's
        // less Black's, so White's trapped pieces subtract and Black's add.
        if ((on(WB, sq("a7")) || on(WB, sq("b8"))) && on(BP, sq("b6")) && on(BP, sq("c7"))) v -= 120;
        if ((on(WB, sq("h7")) || on(WB, sq("g8"))) && on(BP, sq("g6")) && on(BP, sq("f7"))) v -= 120;
        if (on(WB, sq("a6")) && on(BP, sq("b5")) && on(BP, sq("c6"))) v -= 75;
        if (on(WB, sq("h6")) && on(BP, sq("g5")) && on(BP, sq("f6"))) v -= 75;
    }
    if (anyOn(BB, squares({"a2", "b1", "h2", "g1", "a3", "h3"}))) {
        if ((on(BB, sq("a2")) || on(BB, sq("b1"))) && on(WP, sq("b3")) && on(WP, sq("c2"))) v += 120;
        if ((on(BB, sq("h2")) || on(BB, sq("g1"))) && on(WP, sq("g3")) && on(WP, sq("f2"))) v += 120;
        if (on(BB, sq("a3")) && on(WP, sq("b4")) && on(WP, sq("c3"))) v += 75;
        if (on(BB, sq("h3")) && on(WP, sq("g4")) && on(WP, sq("f3"))) v += 75;
    }
    // In the corner a single pawn on either listed square is enough for 150; on a7 or h7 the
    // knight needs two pawns against it and costs 120.
    if (anyOn(WN, squares({"a8", "h8", "a7", "h7"}))) {
        if (on(WN, sq("a8")) && (on(BP, sq("a7")) || on(BP, sq("c7")))) v -= 150;
        if (on(WN, sq("h8")) && (on(BP, sq("h7")) || on(BP, sq("f7")))) v -= 150;
        if (on(WN, sq("a7")) && (on(BP, sq("a6")) || on(BP, sq("c6"))) && on(BP, sq("b7"))) v -= 120;
        if (on(WN, sq("h7")) && (on(BP, sq("h6")) || on(BP, sq("f6"))) && on(BP, sq("g7"))) v -= 120;
    }
    if (anyOn(BN, squares({"a1", "h1", "a2", "h2"}))) {
        if (on(BN, sq("a1")) && (on(WP, sq("a2")) || on(WP, sq("c2")))) v += 150;
        if (on(BN, sq("h1")) && (on(WP, sq("h2")) || on(WP, sq("f2")))) v += 150;
        if (on(BN, sq("a2")) && (on(WP, sq("a3")) || on(WP, sq("c3"))) && on(WP, sq("b2"))) v += 120;
        if (on(BN, sq("h2")) && (on(WP, sq("h3")) || on(WP, sq("f3"))) && on(WP, sq("g2"))) v += 120;
    }
    // A rook shut in by its own king and unmoved or barely moved pawns. The three patterns name
    // different king squares, so with one king at most one of them is charged. A king on g1 with
    // its rook on f1 matches none.
    if (anyOn(WK, squares({"e1", "f1", "g1", "b1", "c1", "d1"}))) {
        if ((on(WR, sq("f1")) || on(WR, sq("g1")) || on(WR, sq("h2"))) && on(WK, sq("e1")) && on(WP, sq("f2")) &&
            (on(WP, sq("g2")) || on(WP, sq("g3"))) && (on(WP, sq("h2")) || on(WP, sq("h3"))))
            v -= 150;
        // Here the f-pawn may stand as far up as f4, while with the king on e1 the pattern above
        // insists on f2.
        if (((on(WK, sq("f1")) && (on(WR, sq("g1")) || on(WR, sq("h1")) || on(WR, sq("h2")))) ||
             (on(WK, sq("g1")) && (on(WR, sq("h1")) || on(WR, sq("h2"))))) &&
            (on(WP, sq("f2")) || on(WP, sq("f3")) || on(WP, sq("f4"))) && (on(WP, sq("g2")) || on(WP, sq("g3"))) &&
            (on(WP, sq("h2")) || on(WP, sq("h3"))))
            v -= 150;
        if ((on(WK, sq("b1")) || on(WK, sq("c1")) || on(WK, sq("d1"))) &&
            (on(WR, sq("a1")) || on(WR, sq("b1")) || on(WR, sq("c1")) || on(WR, sq("a2"))) && on(WP, sq("c2")) &&
            (on(WP, sq("b2")) || on(WP, sq("b3"))) && (on(WP, sq("a2")) || on(WP, sq("a3"))))
            v -= 150;
    }
    // The black patterns are White's with the ranks mirrored and the sign turned; a change to one
    // group belongs in the other as well, or the score favours a colour.
    if (anyOn(BK, squares({"e8", "f8", "g8", "b8", "c8", "d8"}))) {
        if ((on(BR, sq("f8")) || on(BR, sq("g8")) || on(BR, sq("h7"))) && on(BK, sq("e8")) && on(BP, sq("f7")) &&
            (on(BP, sq("g7")) || on(BP, sq("g6"))) && (on(BP, sq("h7")) || on(BP, sq("h6"))))
            v += 150;
        if (((on(BK, sq("f8")) && (on(BR, sq("g8")) || on(BR, sq("h8")) || on(BR, sq("h7")))) ||
             (on(BK, sq("g8")) && (on(BR, sq("h8")) || on(BR, sq("h7"))))) &&
            (on(BP, sq("f7")) || on(BP, sq("f6")) || on(BP, sq("f5"))) && (on(BP, sq("g7")) || on(BP, sq("g6"))) &&
            (on(BP, sq("h7")) || on(BP, sq("h6"))))
            v += 150;
        if ((on(BK, sq("b8")) || on(BK, sq("c8")) || on(BK, sq("d8"))) &&
            (on(BR, sq("a8")) || on(BR, sq("b8")) || on(BR, sq("c8")) || on(BR, sq("a7"))) && on(BP, sq("c7")) &&
            (on(BP, sq("b7")) || on(BP, sq("b6"))) && (on(BP, sq("a7")) || on(BP, sq("a6"))))
            v += 150;
    }
    return v;
}

// The king's shelter before the pieces' closeness is charged: its own pawns beside it, and a
// file on or next to it that the opponent's heavy pieces hold without a pawn of the opponent.
static int kingSafetyStart(const Position& pos, const EvalWeights& w, int colour, Square k) {
    const int own = colour == WHITE ? 0 : 6, opp = 6 - own;
    const Bitboard oppPawns = pos.board_desc[WP + opp], oppHeavy = pos.board_desc[WR + opp] | pos.board_desc[WQ + opp];
    // Each own pawn on a square next to the king counts, whichever side of the king it stands on.
    int safety = w.shieldPawn * popCount(pos.board_desc[WP + own] & kingAttacks[k]) + w.shieldBase;
    // The break keeps this to one charge, however many of the three files are open. At the board's
    // edge the missing file is an empty set, which fails the heavy-piece test.
    for (const Bitboard f : {leftFile[k], rightFile[k], fileSet[k]}) {
        if (!(f & oppPawns) && (f & oppHeavy)) {
            safety -= w.openFileNearKing;
            break;
        }
    }
    return safety;
}

// What one colour's pieces add to the running total, in the fixed order of kinds and colours.
struct PieceTerms {
    const EvalWeights* w;
    int phase;
    Bitboard whiteAttacks, blackAttacks;
    // Filled just for squares that hold a rook or bishop; the other entries are left uninitialised
    // and must not be read.
    Bitboard slider[64];   // the attacks of each rook and bishop, by its square
    Square king[2];        // [colour]
    // The running total, White positive throughout.
    int t;
    // Indexed by the king's colour, so a piece of colour C lowers the entry of C ^ 1.
    int kingSafety[2];     // [colour]
    // Pawns and kings are left out: this is the force that weights the attack on the enemy king
    // and decides the bare minor-piece draw.
    int material[2] = {};  // [colour]: queens, rooks and minor pieces
    int bishops[2] = {};   // [colour]
};

template <int C>
static constexpr int sign = C == WHITE ? 1 : -1;
template <int C>
static constexpr int codeOffset = C == WHITE ? 0 : 6;
// Lets both colours share tables written for White: a black piece on g8 (62) reads the entry of g1
// (6).
template <int C>
static constexpr Square fromWhite(Square s) { return C == WHITE ? s : s ^ 56; }

template <int C>
static inline void addQueens(const Position& pos, PieceTerms& e) {
    const Square enemyKing = e.king[C ^ 1];
    for (Bitboard b = pos.board_desc[WQ + codeOffset<C>]; b; b &= b - 1) {
        const Square s = bitScan(b);
        e.t += sign<C> * queenTable[fromWhite<C>(s)];
        // Nearness to the enemy king is charged by kind. Against a king on g8 a piece on g4 has
        // closeness 14 - 0 - 4 = 10, which costs 20 for a queen, 10 for a knight and 5 for a rook
        // or bishop.
        e.kingSafety[C ^ 1] -= 2 * closeness[enemyKing][s];
        e.material[C] += QUEEN_MATERIAL;
    }
}

template <int C>
static inline void addRooks(const Position& pos, PieceTerms& e) {
    const Square enemyKing = e.king[C ^ 1];
    const Bitboard rooks = pos.board_desc[WR + codeOffset<C>];
    const Bitboard ownPawns = pos.board_desc[WP + codeOffset<C>], allPawns = pos.board_desc[WP] | pos.board_desc[BP];
    for (Bitboard b = rooks; b; b &= b - 1) {
        const Square s = bitScan(b);
        e.t += sign<C> * rookTable[e.phase][fromWhite<C>(s)];
        const int m = mobility(pos, e.slider[s], C, e.whiteAttacks, e.blackAttacks);
        // addScaled takes the total so far and returns the new one, so this cannot be gathered
        // separately and added later without risking a different result.
        e.t = addScaled(e.t, rookMobilityTerm[C][m]);
        const Bitboard file = fileSet[s];
        // True when another rook of the same colour stands on the file, whatever is between them;
        // each of the two then gets the shared bonus.
        const bool shared = (file & rooks & ~squareBit(s)) != 0;
        // No pawns at all makes the file open, enemy pawns alone make it half-open, and an own
        // pawn anywhere on it, even behind the rook, gives nothing.
        if (!(file & allPawns))
            e.t += sign<C> * (shared ? e.w->rookOpenShared : e.w->rookOpenAlone)[e.phase];
        else if (!(file & ownPawns))
            e.t += sign<C> * (shared ? e.w->rookHalfOpenShared : e.w->rookHalfOpenAlone)[e.phase];
        e.kingSafety[C ^ 1] -= closeness[enemyKing][s] / 2;
        e.material[C] += ROOK_MATERIAL;
    }
}

template <int C>
static inline void addBishops(const Position& pos, PieceTerms& e) {
    const Square enemyKing = e.king[C ^ 1];
    for (Bitboard b = pos.board_desc[WB + codeOffset<C>]; b; b &= b - 1) {
        const Square s = bitScan(b);
        ++e.bishops[C];
        // the square weight 2.0 gives a whole number, so this step never rounds
        e.t += sign<C> * 2 * bishopTable[fromWhite<C>(s)];
        const int m = mobility(pos, e.slider[s], C, e.whiteAttacks, e.blackAttacks);
        e.t = addScaled(e.t, bishopMobilityTerm[C][m]);
        e.kingSafety[C ^ 1] -= closeness[enemyKing][s] / 2;
        e.material[C] += MINOR_MATERIAL;
    }
}

template <int C>
static inline void addKnights(const Position& pos, PieceTerms& e) {
    const Square enemyKing = e.king[C ^ 1];
    const int opp = codeOffset<C ^ 1>;
    for (Bitboard b = pos.board_desc[WN + codeOffset<C>]; b; b &= b - 1) {
        const Square s = bitScan(b);
        e.t += sign<C> * 2 * knightTable[fromWhite<C>(s)];
        const int m = mobility(pos, knightAttacks[s], C, e.whiteAttacks, e.blackAttacks);
        e.t = addScaled(e.t, knightMobilityTerm[C][m]);
        e.kingSafety[C ^ 1] -= closeness[enemyKing][s];
        e.material[C] += MINOR_MATERIAL;
        const int outpost = knightOutpostTable[e.phase][fromWhite<C>(s)];
        const Bitboard mask = outpostMask[C][s];
        // The bonus is tested first because off the outpost squares the mask is 0, and an empty
        // mask would pass the pawn comparison. After that the knight must not be under attack by
        // an enemy bishop or knight; rooks and queens are not considered.
        if (outpost && (pos.board_desc[WP + opp] & mask) == mask &&
            !(bishopAttacks(pos.board_desc, s) & pos.board_desc[WB + opp]) &&
            !(knightAttacks[s] & pos.board_desc[WN + opp]))
            e.t += sign<C> * outpost;
    }
}

// The passed pawns' bonus by rank, White's less Black's.
static int passedPawns(const Position& pos, const int (&byRank)[8]) {
    // A pawn is passed when no enemy pawn stands ahead of it on its own or a neighbouring file.
    // Ranks count from the pawn's own side, so a black pawn on d3 reads entry 7 - 2 = 5, the same
    // as a white pawn on d6.
    const Bitboard white = pos.board_desc[WP], black = pos.board_desc[BP];
    int t = 0;
    for (Bitboard b = white; b; b &= b - 1) {
        const Square s = bitScan(b);
        if (!((fileAbove[s] | adjacentAbove[s]) & black)) t += byRank[rankOf(s)];
    }
    for (Bitboard b = black; b; b &= b - 1) {
        const Square s = bitScan(b);
        if (!((fileBelow[s] | adjacentBelow[s]) & white)) t -= byRank[7 - rankOf(s)];
    }
    return t;
}

// The charge for castling rights given up; a colour's castled bit (never set) would waive it.
static int castlingCharge(const Position& pos, const EvalWeights& w, int phase, int rights, int castledBit) {
    if (pos.castle_flags & castledBit) return 0;
    const int held = popCount(pos.castle_flags & rights);
    // Holding both rights costs nothing. The result is a charge against the colour, which is why
    // evaluate subtracts White's and adds Black's.
    return held == 0 ? w.noCastlingRight[phase] : held == 1 ? w.oneCastlingRight[phase] : 0;
}

int evaluate(const Position& pos, PawnTable& pawns, int, int, Bitboard whiteAttacks, Bitboard blackAttacks,
             const EvalWeights& weights) {
    PieceTerms e;
    e.w = &weights;
    e.phase = gamePhase(pos);
    // The pawn entry is fetched while the attacks are looked up, since it is often far away.
    const std::uint64_t pawnKeyHere = pawnKey(pos, e.phase);
    __builtin_prefetch(&pawnEntry(pawns, pawnKeyHere));
    // Each rook's and bishop's attacks are looked up once, for the maps and for the mobility terms.
    for (Bitboard b = pos.board_desc[WR] | pos.board_desc[BR]; b; b &= b - 1)
        e.slider[bitScan(b)] = rookAttacks(pos.board_desc, bitScan(b));
    for (Bitboard b = pos.board_desc[WB] | pos.board_desc[BB]; b; b &= b - 1)
        e.slider[bitScan(b)] = bishopAttacks(pos.board_desc, bitScan(b));
    // ALL_ONES in whiteAttacks says that the caller has no maps, and then both are built, whatever
    // blackAttacks holds. A caller with maps must pass both. This has to follow the two loops
    // above, since the lookup reads e.slider.
    if (whiteAttacks == ALL_ONES) {
        const auto known = [&e](Square s) { return e.slider[s]; };
        whiteAttacks = attacksOf(pos, WHITE, known, known);
        blackAttacks = attacksOf(pos, BLACK, known, known);
    }
    e.whiteAttacks = whiteAttacks;
    e.blackAttacks = blackAttacks;
    // bitScan gives 0 for an empty layer, so a position without a king would be scored as if that
    // king stood on a1.
    e.king[WHITE] = bitScan(pos.board_desc[WK]);
    e.king[BLACK] = bitScan(pos.board_desc[BK]);
    const int p = e.phase;
    // Pawn material enters through material_balance here; the add functions give pieces their
    // placement and activity but no material value in the total.
    const int base = pawnStructure(pos, pawns, p, pawnKeyHere) + pos.material_balance + trapPatterns(pos);
    e.kingSafety[WHITE] = kingSafetyStart(pos, weights, WHITE, e.king[WHITE]);
    e.kingSafety[BLACK] = kingSafetyStart(pos, weights, BLACK, e.king[BLACK]);
    e.t = kingTable[p][e.king[WHITE]] + base - kingTable[p][e.king[BLACK] ^ 56];

    // The order is part of the result, since the mobility steps work on the total so far. All
    // eight calls must also finish before the draw test below, which reads both material sums: its
    // limit of 399 admits a bare king or one minor piece (325), but not two minors (650) or a rook
    // (500).
    addQueens<WHITE>(pos, e);
    addQueens<BLACK>(pos, e);
    addRooks<WHITE>(pos, e);
    addRooks<BLACK>(pos, e);
    addBishops<WHITE>(pos, e);
    addBishops<BLACK>(pos, e);
    addKnights<WHITE>(pos, e);
    addKnights<BLACK>(pos, e);

    // Minor pieces alone, without pawns, cannot win.
    if (!(pos.board_desc[WP] | pos.board_desc[BP]) && e.material[WHITE] <= 399 && e.material[BLACK] <= 399) return 0;

    int t = e.t;
    // Two bishops are enough; the colours of their squares are not compared.
    if (e.bishops[WHITE] >= 2) t += weights.bishopPair[p];
    if (e.bishops[BLACK] >= 2) t -= weights.bishopPair[p];

    // Counts everything but pawns, both kings included, so king safety matters while at least four
    // other pieces remain. Each king's safety is multiplied by the opponent's material: the same
    // shelter weighs more against a queen and rook (1475) than against a lone rook (500). The
    // divisor must not be 0.
    const int units = popCount(pos.board_desc[All_idx] & ~(pos.board_desc[WP] | pos.board_desc[BP]));
    if (units > 5)
        t += (e.material[BLACK] * e.kingSafety[WHITE]) / weights.kingSafetyDivisor -
             (e.material[WHITE] * e.kingSafety[BLACK]) / weights.kingSafetyDivisor;

    // The seventh-rank entry doubles as the switch for the phase: if it is 0 the scan is skipped,
    // and the other entries of that row have no effect.
    if (weights.passedByRank[p][6] != 0) t += passedPawns(pos, weights.passedByRank[p]);

    t -= castlingCharge(pos, weights, p, W_K_CAS_BIT | W_Q_CAS_BIT, W_CASTLED_BIT);
    t += castlingCharge(pos, weights, p, B_K_CAS_BIT | B_Q_CAS_BIT, B_CASTLED_BIT);

    // Every term so far is White's less Black's; the sign is turned once, here, so that a positive
    // score is good for the side to move.
    return pos.moving_side == WHITE ? t : -t;
}
