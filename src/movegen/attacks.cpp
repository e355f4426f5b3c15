#include "movegen/attacks.h"

#include <cstdlib>
#include <ctime>

#include "board/random.h"

std::uint64_t rankShift[64] = {
    1, 1, 1, 1, 1, 1, 1, 1, 9, 9, 9, 9, 9, 9, 9, 9,
    17, 17, 17, 17, 17, 17, 17, 17, 25, 25, 25, 25, 25, 25, 25, 25,
    33, 33, 33, 33, 33, 33, 33, 33, 41, 41, 41, 41, 41, 41, 41, 41,
    49, 49, 49, 49, 49, 49, 49, 49, 57, 57, 57, 57, 57, 57, 57, 57};
std::uint64_t diagShift[64] = {
    1, 2, 2, 4, 4, 4, 7, 7, 7, 7, 11, 11, 11, 11, 11, 16,
    16, 16, 16, 16, 16, 22, 22, 22, 22, 22, 22, 22, 29, 29, 29, 29,
    29, 29, 29, 29, 37, 37, 37, 37, 37, 37, 37, 44, 44, 44, 44, 44,
    44, 50, 50, 50, 50, 50, 55, 55, 55, 55, 59, 59, 59, 62, 62, 64};
std::uint8_t diagMask[64];

// The number of inner squares of the diagonal through each layout position; initTables turns
// it into the mask of those squares.
static constexpr std::uint8_t diagInnerLength[64] = {
    0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 4,
    4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6,
    6, 6, 6, 6, 5, 5, 5, 5, 5, 5, 5, 4, 4, 4, 4, 4,
    4, 3, 3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 0, 0, 0};
static constexpr std::uint8_t innerMasks[9] = {0, 1, 3, 7, 15, 31, 63, 127, 255};

Bitboard kingAttacks[64];
Bitboard knightAttacks[64];
Bitboard rankAttacks[64][64];
Bitboard fileAttacks[64][64];
Bitboard diag45RAttacks[64][64];
Bitboard diag45LAttacks[64][64];
Bitboard pawnPush[2][64];
Bitboard pawnDoublePush[2][64];
Bitboard pawnAttacks[2][64];
Bitboard rookRays[64];
Bitboard bishopRays[64];

// Occupied squares of a layout bitboard, back in the ordinary numbering.
static Bitboard fromLayout(Bitboard positions, const std::uint32_t layout[64]) {
    Bitboard squares = 0;
    for (; positions; positions &= positions - 1) squares |= squareBit(Square(layout[__builtin_ctzll(positions)]));
    return squares;
}

// Squares reached from s stepping by (df, dr) until the edge or the first occupied square.
static Bitboard walk(Square s, int df, int dr, Bitboard occupied) {
    Bitboard reached = 0;
    for (int f = fileOf(s) + df, r = rankOf(s) + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
        reached |= squareBit(makeSquare(f, r));
        if (occupied & squareBit(makeSquare(f, r))) break;
    }
    return reached;
}

// The squares a step of (df, dr) reaches from s, if it stays on the board.
static Bitboard step(Square s, int df, int dr) {
    const int f = fileOf(s) + df, r = rankOf(s) + dr;
    return f >= 0 && f < 8 && r >= 0 && r < 8 ? squareBit(makeSquare(f, r)) : 0;
}

static void buildLeaperTables() {
    static constexpr int kingSteps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    static constexpr int knightSteps[8][2] = {{2, 1}, {1, 2}, {-1, 2}, {-2, 1}, {-2, -1}, {-1, -2}, {1, -2}, {2, -1}};
    for (Square s = 0; s < 64; ++s) {
        kingAttacks[s] = knightAttacks[s] = 0;
        for (const auto& d : kingSteps) kingAttacks[s] |= step(s, d[0], d[1]);
        for (const auto& d : knightSteps) knightAttacks[s] |= step(s, d[0], d[1]);

        pawnPush[WHITE][s] = step(s, 0, 1);
        pawnPush[BLACK][s] = step(s, 0, -1);
        pawnDoublePush[WHITE][s] = step(s, 0, 2);
        pawnDoublePush[BLACK][s] = step(s, 0, -2);
        pawnAttacks[WHITE][s] = step(s, -1, 1) | step(s, 1, 1);
        pawnAttacks[BLACK][s] = step(s, -1, -1) | step(s, 1, -1);
    }
}

static void buildSliderTables() {
    for (int p = 0; p < 64; ++p) {
        const Square rankSquare = p, fileSquare = Square(layout90R[p]);
        const Square a1h8Square = Square(layout45R[p]), a8h1Square = Square(layout45L[p]);
        // A shift of 64 belongs to the one-square diagonal of a8, whose mask is 0.
        const std::uint64_t dShift = diagShift[p];
        for (Bitboard o = 0; o < 64; ++o) {
            const Bitboard rankOcc = o << rankShift[p];
            rankAttacks[p][o] = walk(rankSquare, 1, 0, rankOcc) | walk(rankSquare, -1, 0, rankOcc);
            const Bitboard fileOcc = fromLayout(o << rankShift[p], layout90R);
            fileAttacks[p][o] = walk(fileSquare, 0, 1, fileOcc) | walk(fileSquare, 0, -1, fileOcc);
            const Bitboard rOcc = dShift < 64 ? fromLayout(o << dShift, layout45R) : 0;
            diag45RAttacks[p][o] = walk(a1h8Square, 1, 1, rOcc) | walk(a1h8Square, -1, -1, rOcc);
            const Bitboard lOcc = dShift < 64 ? fromLayout(o << dShift, layout45L) : 0;
            diag45LAttacks[p][o] = walk(a8h1Square, -1, 1, lOcc) | walk(a8h1Square, 1, -1, lOcc);
        }
    }
}

void initTables() {
    std::srand(unsigned(std::time(nullptr)));
    initLayouts();
    buildLeaperTables();
    buildSliderTables();
    for (int p = 0; p < 64; ++p) diagMask[p] = innerMasks[diagInnerLength[p]];
    for (Square s = 0; s < 64; ++s) {
        rookRays[s] = walk(s, 1, 0, 0) | walk(s, -1, 0, 0) | walk(s, 0, 1, 0) | walk(s, 0, -1, 0);
        bishopRays[s] = walk(s, 1, 1, 0) | walk(s, -1, -1, 0) | walk(s, -1, 1, 0) | walk(s, 1, -1, 0);
    }
    initKeys();
}

bool isAttacked(const Position& pos, Square s) {
    return attackedBy(pos.board_desc, s, pos.moving_side ^ 1, pos.moving_side);
}

// A side without a king (a set-up no game reaches) is never in check: its empty layer is
// not read as a king on a1.
bool inCheck(const Position& pos) {
    const Bitboard king = pos.board_desc[pos.moving_side == WHITE ? WK : BK];
    return king && attackedBy(pos.board_desc, bitScan(king), pos.moving_side ^ 1, pos.moving_side);
}

bool moverInCheck(const Position& pos) {
    const Bitboard king = pos.board_desc[pos.moving_side == WHITE ? BK : WK];
    return king && attackedBy(pos.board_desc, bitScan(king), pos.moving_side, pos.moving_side ^ 1);
}
