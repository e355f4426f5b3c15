#include "board/makemove.h"

#include "board/position.h"
#include "board/random.h"
#include "movegen/attacks.h"

namespace {

constexpr Square A1 = 0, C1 = 2, D1 = 3, E1 = 4, F1 = 5, G1 = 6, H1 = 7;
constexpr Square A8 = 56, C8 = 58, D8 = 59, E8 = 60, F8 = 61, G8 = 62, H8 = 63;

// The squares of a castling, fixed by colour and side.
struct Castling {
    Square kingFrom, kingTo, rookFrom, rookTo;
    int king, rook;
};
// [moving_side][0 queen-side, 1 king-side]
constexpr Castling castlings[2][2] = {
    {{E8, C8, A8, D8, BK, BR}, {E8, G8, H8, F8, BK, BR}},
    {{E1, C1, A1, D1, WK, WR}, {E1, G1, H1, F1, WK, WR}},
};

// Castling rights that survive a move touching the square (as from- or to-square).
constexpr auto rightsKeptBySquare = [] {
    std::array<std::uint8_t, 64> kept{};
    for (auto& k : kept) k = 0xFF;
    kept[A1] = std::uint8_t(~W_Q_CAS_BIT);
    kept[H1] = std::uint8_t(~W_K_CAS_BIT);
    kept[A8] = std::uint8_t(~B_Q_CAS_BIT);
    kept[H8] = std::uint8_t(~B_K_CAS_BIT);
    return kept;
}();

// Castling rights that survive a move of the piece (any value of the 4-bit piece field).
constexpr auto rightsKeptByPiece = [] {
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

inline SquareMasks operator^(SquareMasks a, SquareMasks b) {
    return {a.normal ^ b.normal, a.r90 ^ b.r90, a.r45R ^ b.r45R, a.r45L ^ b.r45L};
}

inline void toggleAll(SquareMasks m) {
    board_desc[All_idx] ^= m.normal;
    board_desc[All90R_idx] ^= m.r90;
    board_desc[All45R_idx] ^= m.r45R;
    board_desc[All45L_idx] ^= m.r45L;
}

}  // namespace

void makeMove(Move m) {
    board_desc_stack.push(board_desc);
    mb_stack.push(mb);
    castle_flags_stack.push(castle_flags);
    hash_stack.push(hash);
    material_stack.push(material_balance);

    hash ^= board_desc[EN_PASS_SQUARE];
    board_desc[EN_PASS_SQUARE] = 0;

    const Square from = moveFrom(m), to = moveTo(m);
    const int piece = movePiece(m), kind = moveKind(m);
    const int own = moving_side == WHITE ? WHITE_OCCUPIED_idx : BLACK_OCCUPIED_idx;
    const int enemy = own ^ (WHITE_OCCUPIED_idx ^ BLACK_OCCUPIED_idx);
    const int colourOffset = moving_side == WHITE ? 0 : 6;
    const Bitboard fromBit = squareBit(from), toBit = squareBit(to);

    switch (kind) {
    case QUIET: {
        board_desc[piece] ^= fromBit | toBit;
        board_desc[own] ^= fromBit | toBit;
        toggleAll(masksOf(from) ^ masksOf(to));
        mb[from] = EMPTY;
        mb[to] = std::uint8_t(piece);
        hash ^= pieceKeys[piece][from] ^ pieceKeys[piece][to];
        // A two-square push records the square it passed over.
        if (piece == WP && rankOf(from) == 1 && rankOf(to) == 3) {
            board_desc[EN_PASS_SQUARE] = squareBit(to - 8);
            hash ^= squareBit(to - 8);
        } else if (piece == BP && rankOf(from) == 6 && rankOf(to) == 4) {
            board_desc[EN_PASS_SQUARE] = squareBit(to + 8);
            hash ^= squareBit(to + 8);
        }
        break;
    }
    case PROMOTION: {
        const int promoted = movePromotion(m) + colourOffset;
        board_desc[piece] ^= fromBit;
        board_desc[promoted] ^= toBit;
        board_desc[own] ^= fromBit | toBit;
        toggleAll(masksOf(from) ^ masksOf(to));
        mb[from] = EMPTY;
        mb[to] = std::uint8_t(promoted);
        hash ^= pieceKeys[piece][from] ^ pieceKeys[promoted][to];
        material_balance += pieceValue[promoted] - pieceValue[piece];
        break;
    }
    case CAPTURE: {
        const int captured = mb[to];
        // A move from another position (a key collision) may capture on an empty square: it
        // then changes no layer, so the mailbox code never indexes past the piece tables.
        if (captured >= 12) [[unlikely]] break;
        board_desc[piece] ^= fromBit | toBit;
        board_desc[captured] ^= toBit;
        board_desc[own] ^= fromBit | toBit;
        board_desc[enemy] ^= toBit;
        toggleAll(masksOf(from));
        mb[from] = EMPTY;
        mb[to] = std::uint8_t(piece);
        hash ^= pieceKeys[piece][from] ^ pieceKeys[captured][to] ^ pieceKeys[piece][to];
        material_balance -= pieceValue[captured];
        break;
    }
    case CAPTURE_PROMOTION: {
        const int captured = mb[to];
        if (captured >= 12) [[unlikely]] break;
        const int promoted = movePromotion(m) + colourOffset;
        board_desc[piece] ^= fromBit;
        board_desc[promoted] ^= toBit;
        board_desc[captured] ^= toBit;
        board_desc[own] ^= fromBit | toBit;
        board_desc[enemy] ^= toBit;
        toggleAll(masksOf(from));
        mb[from] = EMPTY;
        mb[to] = std::uint8_t(promoted);
        hash ^= pieceKeys[piece][from] ^ pieceKeys[captured][to] ^ pieceKeys[promoted][to];
        material_balance += pieceValue[promoted] - pieceValue[piece] - pieceValue[captured];
        break;
    }
    case EN_PASSANT: {
        const Square taken = moving_side == WHITE ? to - 8 : to + 8;
        const int capturedPawn = moving_side == WHITE ? BP : WP;
        const Bitboard takenBit = squareBit(taken);
        board_desc[piece] ^= fromBit | toBit;
        board_desc[capturedPawn] ^= takenBit;
        board_desc[own] ^= fromBit | toBit;
        board_desc[enemy] ^= takenBit;
        toggleAll(masksOf(from) ^ masksOf(to) ^ masksOf(taken));
        mb[from] = EMPTY;
        mb[taken] = EMPTY;
        mb[to] = std::uint8_t(piece);
        hash ^= pieceKeys[piece][from] ^ pieceKeys[piece][to] ^ pieceKeys[capturedPawn][taken];
        material_balance -= pieceValue[capturedPawn];
        break;
    }
    case QUEEN_CASTLE:
    case KING_CASTLE: {
        const Castling& c = castlings[moving_side][kind == KING_CASTLE];
        const Bitboard kingBits = squareBit(c.kingFrom) | squareBit(c.kingTo);
        const Bitboard rookBits = squareBit(c.rookFrom) | squareBit(c.rookTo);
        board_desc[piece] ^= kingBits;
        board_desc[c.rook] ^= rookBits;
        board_desc[own] ^= kingBits | rookBits;
        toggleAll(masksOf(c.kingFrom) ^ masksOf(c.kingTo) ^ masksOf(c.rookFrom) ^ masksOf(c.rookTo));
        mb[c.kingFrom] = EMPTY;
        mb[c.rookFrom] = EMPTY;
        mb[c.kingTo] = std::uint8_t(c.king);
        mb[c.rookTo] = std::uint8_t(c.rook);
        hash ^= pieceKeys[c.king][c.kingTo] ^ pieceKeys[c.king][c.kingFrom] ^
                pieceKeys[c.rook][c.rookFrom] ^ pieceKeys[c.rook][c.rookTo];
        break;
    }
    default:
        break;
    }

    if (moving_side == BLACK) ++num_fullmoves;
    hash ^= sideKey;

    halfmove_stack.push(num_halfmoves);
    ++num_halfmoves;
    if ((kind & CAPTURE_FLAG) || piece == WP || piece == BP) num_halfmoves = 0;

    const std::uint8_t old = castle_flags;
    castle_flags &= rightsKeptByPiece[piece] & rightsKeptBySquare[from] & rightsKeptBySquare[to];
    moving_side ^= 1;
    hash ^= castleKeys[old] ^ castleKeys[castle_flags];
}

void unmakeMove() {
    if (board_desc_stack.empty()) return;
    board_desc_stack.popInto(board_desc);
    mb_stack.popInto(mb);
    castle_flags_stack.popInto(castle_flags);
    moving_side ^= 1;
    if (moving_side == BLACK) --num_fullmoves;
    halfmove_stack.popInto(num_halfmoves);
    hash_stack.popInto(hash);
    material_stack.popInto(material_balance);
}

void makeNullMove() {
    moving_side ^= 1;
    hash ^= sideKey;
    ep_stack.push(board_desc[EN_PASS_SQUARE]);
    hash ^= board_desc[EN_PASS_SQUARE];
    board_desc[EN_PASS_SQUARE] = 0;
    halfmove_stack.push(num_halfmoves);
    num_halfmoves = 0;
}

void unmakeNullMove() {
    moving_side ^= 1;
    board_desc[EN_PASS_SQUARE] = ep_stack.pop();
    hash ^= board_desc[EN_PASS_SQUARE] ^ sideKey;
    num_halfmoves = halfmove_stack.pop();
}
