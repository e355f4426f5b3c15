/*
 * Plays moves by toggling what changes, and takes them back from saved copies. keyAfter works out
 * the new key from the unchanged position; makeMove pushes the old state, then updates layers,
 * mailbox, material, clocks and rights to match that key. unmakeMove pops these copies instead of
 * reversing the move. Null moves save just the en-passant layer and the half-move clock, and they
 * share the clock's stack with real moves, so moves of both sorts must be taken back in strict
 * reverse order.
 */
#include "board/makemove.h"

#include "board/position.h"
#include "board/random.h"
#include "board/layout.h"

namespace {

// Castling rights that survive a move of the piece (any value of the 4-bit piece field).
constexpr auto rightsKeptByPiece = [] {
    // Sixteen entries cover each value movePiece can return, so the lookup stays in bounds even
    // for a move that names no piece.
    std::array<std::uint8_t, 16> kept{};
    for (auto& k : kept) k = 0xFF;
    kept[WK] = std::uint8_t(~(W_K_CAS_BIT | W_Q_CAS_BIT));
    kept[BK] = std::uint8_t(~(B_K_CAS_BIT | B_Q_CAS_BIT));
    return kept;
}();

// A set of squares given in all four numberings, for toggling the occupancy layers.
struct SquareMasks {
    Bitboard normal, r90, r45R, r45L;
};

inline SquareMasks masksOf(Square s) { return {squareBit(s), bit90R[s], bit45R[s], bit45L[s]}; }

// A square present in both operands drops out, which castling relies on when a piece lands where
// another stood.
inline SquareMasks operator^(SquareMasks a, SquareMasks b) {
    return {a.normal ^ b.normal, a.r90 ^ b.r90, a.r45R ^ b.r45R, a.r45L ^ b.r45L};
}

// Covers the four layers of all men, not the white and black occupancies, which the caller toggles
// itself. A square belongs in the mask only if it changes between empty and occupied.
inline void toggleAll(Layers& board_desc, SquareMasks m) {
    board_desc[All_idx] ^= m.normal;
    board_desc[All90R_idx] ^= m.r90;
    board_desc[All45R_idx] ^= m.r45R;
    board_desc[All45L_idx] ^= m.r45L;
}

// The square a two-square pawn push passes over, as a bit; 0 for any other move.
inline Bitboard passedSquare(int piece, Square from, Square to) {
    // For e2e4, from 12 to 28, this gives the bit of 20 (e3). It is set whether or not an enemy
    // pawn stands ready to capture.
    if (piece == WP && rankOf(from) == 1 && rankOf(to) == 3) return squareBit(to - 8);
    if (piece == BP && rankOf(from) == 6 && rankOf(to) == 4) return squareBit(to + 8);
    return 0;
}

// Both ends of the move count: a right can end because its rook leaves its square or because
// something captures there.
inline std::uint8_t rightsAfter(const Position& pos, int piece, Square from, Square to) {
    return pos.castle_flags & rightsKeptByPiece[piece] & pos.castling.rightsKept[from] & pos.castling.rightsKept[to];
}

// Picks by moving_side, so it must be called before the side is switched.
inline const Castling& castlingOf(const Position& pos, int kind) {
    return pos.castling.castlings[pos.moving_side][kind == KING_CASTLE ? KING_SIDE : QUEEN_SIDE];
}

}  // namespace

// The old position is read throughout, so the key has to be taken before makeMove changes
// anything. Terms are added and removed by the same XOR, and each case must mirror what makeMove
// does to the pieces, or the key drifts from computeHash.
std::uint64_t keyAfter(const Position& pos, Move m) {
    const Square from = moveFrom(m), to = moveTo(m);
    const int piece = movePiece(m), kind = moveKind(m);
    const int colourOffset = pos.moving_side == WHITE ? 0 : 6;
    // The en-passant layer serves as its own key term: its single bit, or 0 when there is none, is
    // XORed in directly. This removes the old square; the QUIET case adds a new one.
    std::uint64_t key = pos.hash ^ pos.board_desc[EN_PASS_SQUARE] ^ sideKey;
    switch (kind) {
    case QUIET:
        key ^= pieceKeys[piece][from] ^ pieceKeys[piece][to] ^ passedSquare(piece, from, to);
        break;
    case PROMOTION:
        // movePromotion holds a kind without colour; the offset of 6 turns white's queen, 1, into
        // black's, 7.
        key ^= pieceKeys[piece][from] ^ pieceKeys[movePromotion(m) + colourOffset][to];
        break;
    case CAPTURE:
    case CAPTURE_PROMOTION: {
        const int captured = pos.mb[to];
        // a capture on an empty square (a move of another position) changes no piece
        if (captured >= 12) [[unlikely]] break;
        const int arriving = kind == CAPTURE ? piece : movePromotion(m) + colourOffset;
        key ^= pieceKeys[piece][from] ^ pieceKeys[captured][to] ^ pieceKeys[arriving][to];
        break;
    }
    case EN_PASSANT: {
        // The captured pawn is beside the origin, not on the target: white capturing on d6 (43)
        // removes the pawn on d5 (35).
        const Square taken = pos.moving_side == WHITE ? to - 8 : to + 8;
        key ^= pieceKeys[piece][from] ^ pieceKeys[piece][to] ^ pieceKeys[pos.moving_side == WHITE ? BP : WP][taken];
        break;
    }
    case QUEEN_CASTLE:
    case KING_CASTLE: {
        // king or rook may stay where it is: its two terms then cancel
        const Castling& c = castlingOf(pos, kind);
        const int rook = WR + colourOffset;
        key ^= pieceKeys[piece][c.kingTo] ^ pieceKeys[piece][c.kingFrom] ^ pieceKeys[rook][c.rookFrom] ^
               pieceKeys[rook][c.rookTo];
        break;
    }
    default:
        break;
    }
    // without rights (most positions of a game) no move changes them
    if (pos.castle_flags == 0) return key;
    // Takes out the term of the old rights and puts in that of the new ones; when they are equal
    // the two cancel.
    return key ^ castlingKey(pos, pos.castle_flags) ^ castlingKey(pos, rightsAfter(pos, piece, from, to));
}

void makeMove(Position& pos, Move m) { makeMove(pos, m, keyAfter(pos, m)); }

void makeMove(Position& pos, Move m, std::uint64_t key) {
    // The copies must be pushed before the first change. Castling squares are not saved, as no
    // move alters them.
    pos.board_desc_stack.push(pos.board_desc);
    pos.mb_stack.push(pos.mb);
    pos.castle_flags_stack.push(pos.castle_flags);
    pos.hash_stack.push(pos.hash);
    pos.material_stack.push(pos.material_balance);

    pos.hash = key;
    pos.board_desc[EN_PASS_SQUARE] = 0;

    const Square from = moveFrom(m), to = moveTo(m);
    const int piece = movePiece(m), kind = moveKind(m);
    const int own = pos.moving_side == WHITE ? WHITE_OCCUPIED_idx : BLACK_OCCUPIED_idx;
    // XOR with the combination of both indexes turns either one into the other.
    const int enemy = own ^ (WHITE_OCCUPIED_idx ^ BLACK_OCCUPIED_idx);
    const int colourOffset = pos.moving_side == WHITE ? 0 : 6;
    const Bitboard fromBit = squareBit(from), toBit = squareBit(to);

    switch (kind) {
    case QUIET: {
        pos.board_desc[piece] ^= fromBit | toBit;
        pos.board_desc[own] ^= fromBit | toBit;
        toggleAll(pos.board_desc, masksOf(from) ^ masksOf(to));
        pos.mb[from] = EMPTY;
        pos.mb[to] = std::uint8_t(piece);
        // a two-square push records the square it passed over
        pos.board_desc[EN_PASS_SQUARE] = passedSquare(piece, from, to);
        break;
    }
    case PROMOTION: {
        const int promoted = movePromotion(m) + colourOffset;
        pos.board_desc[piece] ^= fromBit;
        pos.board_desc[promoted] ^= toBit;
        pos.board_desc[own] ^= fromBit | toBit;
        toggleAll(pos.board_desc, masksOf(from) ^ masksOf(to));
        pos.mb[from] = EMPTY;
        pos.mb[to] = std::uint8_t(promoted);
        // The same entries of pieceValue are summed in setBoardFromFEN, so the running balance
        // matches a fresh count.
        pos.material_balance += pieceValue[promoted] - pieceValue[piece];
        break;
    }
    case CAPTURE:
    case CAPTURE_PROMOTION: {
        const int captured = pos.mb[to];
        // A move from another position (a key collision) may capture on an empty square: it
        // then changes no layer, so the mailbox code never indexes past the piece tables.
        if (captured >= 12) [[unlikely]] break;
        const int placed = kind == CAPTURE ? piece : movePromotion(m) + colourOffset;
        pos.board_desc[piece] ^= fromBit;
        pos.board_desc[placed] ^= toBit;
        pos.board_desc[captured] ^= toBit;
        pos.board_desc[own] ^= fromBit | toBit;
        pos.board_desc[enemy] ^= toBit;
        // The target was occupied before and stays so, which is why only the origin is toggled in
        // the layers of all men.
        toggleAll(pos.board_desc, masksOf(from));
        pos.mb[from] = EMPTY;
        pos.mb[to] = std::uint8_t(placed);
        pos.material_balance += pieceValue[placed] - pieceValue[piece] - pieceValue[captured];
        break;
    }
    case EN_PASSANT: {
        const Square taken = pos.moving_side == WHITE ? to - 8 : to + 8;
        const int capturedPawn = pos.moving_side == WHITE ? BP : WP;
        const Bitboard takenBit = squareBit(taken);
        pos.board_desc[piece] ^= fromBit | toBit;
        pos.board_desc[capturedPawn] ^= takenBit;
        pos.board_desc[own] ^= fromBit | toBit;
        pos.board_desc[enemy] ^= takenBit;
        // Three squares change here: the pawn leaves one, arrives on another and the captured pawn
        // vanishes from a third.
        toggleAll(pos.board_desc, masksOf(from) ^ masksOf(to) ^ masksOf(taken));
        pos.mb[from] = EMPTY;
        pos.mb[taken] = EMPTY;
        pos.mb[to] = std::uint8_t(piece);
        pos.material_balance -= pieceValue[capturedPawn];
        break;
    }
    case QUEEN_CASTLE:
    case KING_CASTLE: {
        // King and rook may each stay, or land on the other's square: toggling leaves such a
        // square as it ends, and the squares are emptied before either piece is placed.
        const Castling& c = castlingOf(pos, kind);
        const int rook = WR + colourOffset;
        // In Chess960 a king on f1 and a rook on g1 change places. kingBits and rookBits are then
        // equal, so their own layers change while the colour's occupancy, toggled by the XOR of
        // both, stays as it was.
        const Bitboard kingBits = squareBit(c.kingFrom) ^ squareBit(c.kingTo);
        const Bitboard rookBits = squareBit(c.rookFrom) ^ squareBit(c.rookTo);
        pos.board_desc[piece] ^= kingBits;
        pos.board_desc[rook] ^= rookBits;
        pos.board_desc[own] ^= kingBits ^ rookBits;
        toggleAll(pos.board_desc, masksOf(c.kingFrom) ^ masksOf(c.kingTo) ^ masksOf(c.rookFrom) ^ masksOf(c.rookTo));
        pos.mb[c.kingFrom] = EMPTY;
        pos.mb[c.rookFrom] = EMPTY;
        pos.mb[c.kingTo] = std::uint8_t(piece);
        pos.mb[c.rookTo] = std::uint8_t(rook);
        break;
    }
    default:
        break;
    }

    // moving_side is still the mover here; a full move ends with black's.
    if (pos.moving_side == BLACK) ++pos.num_fullmoves;

    pos.halfmove_stack.push(pos.num_halfmoves);
    ++pos.num_halfmoves;
    // The capture flag is part of the en-passant kind too (6 = 4 + 2), and promotions are caught
    // by the pawn test.
    if ((kind & CAPTURE_FLAG) || piece == WP || piece == BP) pos.num_halfmoves = 0;

    // Uses the same rightsAfter as keyAfter, so the flags agree with the castling term already in
    // the key.
    if (pos.castle_flags != 0) pos.castle_flags = rightsAfter(pos, piece, from, to);
    // Comes last, since the code above picks colours, offsets and castling data by the side that
    // moves.
    pos.moving_side ^= 1;
}

void unmakeMove(Position& pos) {
    if (pos.board_desc_stack.empty()) return;
    pos.board_desc_stack.popInto(pos.board_desc);
    pos.mb_stack.popInto(pos.mb);
    pos.castle_flags_stack.popInto(pos.castle_flags);
    // Switching back first makes moving_side the mover again, so the full-move number, which has
    // no stack, drops exactly where makeMove raised it. The en-passant square returns with the
    // layers.
    pos.moving_side ^= 1;
    if (pos.moving_side == BLACK) --pos.num_fullmoves;
    pos.halfmove_stack.popInto(pos.num_halfmoves);
    pos.hash_stack.popInto(pos.hash);
    pos.material_stack.popInto(pos.material_balance);
}

void makeNullMove(Position& pos) {
    pos.moving_side ^= 1;
    pos.hash ^= sideKey;
    pos.ep_stack.push(pos.board_desc[EN_PASS_SQUARE]);
    // The square leaves the key while the layer still holds it; clearing the layer first would
    // leave its bit in the key.
    pos.hash ^= pos.board_desc[EN_PASS_SQUARE];
    pos.board_desc[EN_PASS_SQUARE] = 0;
    pos.halfmove_stack.push(pos.num_halfmoves);
    pos.num_halfmoves = 0;
}

// Needs an outstanding makeNullMove, since the pops are made without a test. The layer is restored
// before the key, which reads it to put the square's bit back.
void unmakeNullMove(Position& pos) {
    pos.moving_side ^= 1;
    pos.board_desc[EN_PASS_SQUARE] = pos.ep_stack.pop();
    pos.hash ^= pos.board_desc[EN_PASS_SQUARE] ^ sideKey;
    pos.num_halfmoves = pos.halfmove_stack.pop();
}
