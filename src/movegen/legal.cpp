#include "movegen/legal.h"

#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "movegen/attacks.h"
#include "movegen/generate.h"

bool isLegalMove(Position& pos, Move m) {
    makeMove(pos, m);
    const bool legal = !moverInCheck(pos);
    unmakeMove(pos);
    return legal;
}

// Whether the side to move keeps its king unattacked by playing m: the answer isLegalMove
// gives, found by changing only the occupancy and the taken piece's layer for the
// test. The mailbox must agree with the layers, as it does after every set-up and move.
static bool keepsKingSafe(Position& pos, Move m) {
    const Square from = moveFrom(m), to = moveTo(m);
    const int kind = moveKind(m), us = pos.moving_side, them = us ^ 1;
    Bitboard normal = 0, r90 = 0, r45R = 0, r45L = 0;
    const auto toggle = [&](Square s) {
        normal ^= bit[s];
        r90 ^= bit90R[s];
        r45R ^= bit45R[s];
        r45L ^= bit45L[s];
    };
    toggle(from);
    int takenLayer = WK;  // with takenBit 0 no layer changes
    Bitboard takenBit = 0;
    switch (kind) {
    case CAPTURE:
    case CAPTURE_PROMOTION: {
        // A mailbox entry that names no piece (a board already out of step) takes nothing.
        const int taken = pos.mb[to];
        takenLayer = taken <= BP ? taken : int(WK);
        takenBit = taken <= BP ? bit[to] : 0;
        break;
    }
    case EN_PASSANT: {
        const Square taken = us == WHITE ? to - 8 : to + 8;
        toggle(to);
        toggle(taken);
        takenLayer = us == WHITE ? BP : WP;
        takenBit = bit[taken];
        break;
    }
    case KING_CASTLE:
    case QUEEN_CASTLE: {
        // King and rook leave their squares and take their castled ones; a piece that stays,
        // or a square one leaves and the other takes, is toggled twice.
        const Castling& c = pos.castling.castlings[us][kind == KING_CASTLE ? KING_SIDE : QUEEN_SIDE];
        toggle(to);
        toggle(c.rookFrom);
        toggle(c.rookTo);
        break;
    }
    default:
        toggle(to);
        break;
    }
    const Bitboard king = pos.board_desc[us == WHITE ? WK : BK];
    if (kindOf(movePiece(m)) != KING && !king) return true;
    const Square kingSquare = kindOf(movePiece(m)) == KING ? to : bitScan(king);

    pos.board_desc[All_idx] ^= normal;
    pos.board_desc[All90R_idx] ^= r90;
    pos.board_desc[All45R_idx] ^= r45R;
    pos.board_desc[All45L_idx] ^= r45L;
    pos.board_desc[takenLayer] ^= takenBit;
    const bool attacked = attackedBy(pos.board_desc, kingSquare, them, us);
    pos.board_desc[takenLayer] ^= takenBit;
    pos.board_desc[All_idx] ^= normal;
    pos.board_desc[All90R_idx] ^= r90;
    pos.board_desc[All45R_idx] ^= r45R;
    pos.board_desc[All45L_idx] ^= r45L;
    return !attacked;
}

// Own pieces that may be pinned: on each line through the king that an enemy slider able to
// move along it shares, the first own piece. A superset; moves of these pieces are tested.
static Bitboard pinCandidates(const Position& pos, Square king, int us) {
    const int base = us == WHITE ? BK : WK;
    const Bitboard straight = pos.board_desc[base + ROOK] | pos.board_desc[base + QUEEN];
    const Bitboard diagonal = pos.board_desc[base + BISHOP] | pos.board_desc[base + QUEEN];
    // With occupancy index 0 each table gives the whole line.
    Bitboard reach = 0;
    if (rankAttacks[king][0] & straight) reach |= rankReach(pos.board_desc, king);
    if (fileAttacks[rot90[king]][0] & straight) reach |= fileReach(pos.board_desc, king);
    if (diag45RAttacks[rot45R[king]][0] & diagonal) reach |= a1h8Reach(pos.board_desc, king);
    if (diag45LAttacks[rot45L[king]][0] & diagonal) reach |= a8h1Reach(pos.board_desc, king);
    return reach & pos.board_desc[us == WHITE ? WHITE_OCCUPIED_idx : BLACK_OCCUPIED_idx];
}

// The number of legal moves. Out of check only king moves, en passant and the moves of possibly
// pinned pieces can expose the king, so only these are tested; in check every move is.
static std::uint64_t countLegal(Position& pos) {
    const int us = pos.moving_side;
    const Bitboard king = pos.board_desc[us == WHITE ? WK : BK];
    if (!king) return countMoves(pos, 0, keepsKingSafe);
    const Square kingSquare = bitScan(king);
    const Bitboard risky =
        attackedBy(pos.board_desc, kingSquare, us ^ 1, us) ? ~Bitboard{0} : pinCandidates(pos, kingSquare, us) | king;
    return countMoves(pos, risky, keepsKingSafe);
}

void legalMoves(Position& pos, MoveList& list) {
    MoveList pseudo;
    generateMoves(pos, pseudo);
    for (std::uint32_t i = 0; i < pseudo.count; ++i)
        if (isLegalMove(pos, pseudo.moves[i])) list.add(pseudo.moves[i]);
}

Move findLegalMove(Position& pos, Move m) {
    if (m == NO_MOVE) return NO_MOVE;
    MoveList legal;
    legalMoves(pos, legal);
    for (std::uint32_t i = 0; i < legal.count; ++i)
        if (moveBits(legal.moves[i]) == moveBits(m)) return legal.moves[i];
    return NO_MOVE;
}

std::uint64_t perft(Position& pos, int depth) {
    if (moverInCheck(pos)) return 0;
    // A depth below 0 would never reach the leaves; it counts as 0.
    if (depth <= 0) return 1;
    // One level above the leaves each legal move is one path (a leaf reached by a legal move
    // counts 1), so the leaves are neither entered nor made, nor listed.
    if (depth == 1) return countLegal(pos);
    MoveList moves;
    generateMoves(pos, moves);
    std::uint64_t total = 0;
    // Counting reads no key, so the children's are not computed: each holds its parent's until
    // the move is taken back.
    for (std::uint32_t i = 0; i < moves.count; ++i) {
        makeMove(pos, moves.moves[i], pos.hash);
        total += perft(pos, depth - 1);
        unmakeMove(pos);
    }
    return total;
}

namespace {

bool kingCanBeTaken(const Layers& layers, int mover) {
    const int other = mover ^ 1;
    return attackedBy(layers, bitScan(layers[other == WHITE ? WK : BK]), mover, other);
}

}  // namespace

bool setPlayableBoardFromFEN(Position& pos, std::string_view fen) { return setBoardFromFEN(pos, fen, kingCanBeTaken); }

bool gameEnded(Position& pos) {
    std::vector<Move> moves;
    if (!generateMoveVector(pos, moves)) return true;
    for (Move m : moves)
        if (isLegalMove(pos, m)) return false;
    return true;
}
