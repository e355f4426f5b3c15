/*
 * Holds the basic services on a position: translating between piece numbers and letters, looking
 * up squares, setting the starting array, cutting the history and printing. The twelve piece
 * layers are the source here, and the mailbox, rotated layers and key are derived from them. Code
 * that writes layers directly must therefore call rebuildMailbox and computeHash afterwards, as
 * setInitialPosition does.
 */
#include "board/position.h"

#include <limits>
#include <string>

#include "board/output.h"
#include "board/layout.h"
#include "board/random.h"

namespace {

// The order is the piece numbering itself: white is 0 to 5 and black 6 to 11, so adding 6 to a
// white piece gives the black one.
constexpr char pieceLetters[] = "KQBNRPkqbnrp";

}  // namespace

char pieceChar(int piece) {
    return piece >= 0 && piece < 12 ? pieceLetters[piece] : ' ';
}

int pieceFromChar(char c) {
    // The bound of 12 keeps the terminating zero of the string out of the search.
    for (int piece = 0; piece < 12; ++piece)
        if (pieceLetters[piece] == c) return piece;
    return EMPTY;
}

char sideChar(int colour) { return colour == WHITE ? 'W' : 'B'; }

int colorOf(int piece) {
    if (piece >= 0 && piece < 6) return WHITE;
    if (piece >= 6 && piece < 12) return BLACK;
    return NO_COLOR;
}

// Scans the layers instead of reading the mailbox, so checkConsistency can use it to test the
// mailbox. If layers overlapped, the lowest number would win.
int pieceAt(const Position& pos, Square s) {
    const Bitboard b = squareBit(s);
    for (int piece = 0; piece < 12; ++piece)
        if (pos.board_desc[piece] & b) return piece;
    return EMPTY;
}

void rebuildMailbox(Position& pos) {
    for (Square s = 0; s < 64; ++s) pos.mb[s] = std::uint8_t(pieceAt(pos, s));
}

// Asks whether the side to move has anything besides king and pawns: its occupancy then differs
// from those two layers combined.
bool hasPieces(const Position& pos) {
    const int offset = pos.moving_side == WHITE ? 0 : 6;
    const Bitboard kingAndPawns = pos.board_desc[WK + offset] | pos.board_desc[WP + offset];
    return pos.board_desc[pos.moving_side == WHITE ? WHITE_OCCUPIED_idx : BLACK_OCCUPIED_idx] != kingAndPawns;
}

Bitboard toLayout(Bitboard b, int layout) {
    const std::uint32_t* squareAt = layout == All90R_idx   ? layout90R
                                    : layout == All45R_idx ? layout45R
                                    : layout == All45L_idx ? layout45L
                                                           : nullptr;
    // A layout other than the three rotated ones gives the bitboard back unchanged.
    if (!squareAt) return b;
    Bitboard result = 0;
    // Position p of the result takes the bit of square squareAt[p]. This converts a whole board at
    // once; makeMove toggles ready-made single-square bits instead.
    for (int p = 0; p < 64; ++p)
        if ((b >> squareAt[p]) & 1) result |= Bitboard{1} << p;
    return result;
}

void setInitialPosition(Position& pos) {
    pos.board_desc = Layers{};
    // Bit 0 is a1 and bit 7 is h1, so 0x10 is e1 and 0x24 is c1 and f1. Black's values are the
    // same patterns 56 bits higher.
    pos.board_desc[WK] = 0x10;
    pos.board_desc[WQ] = 0x8;
    pos.board_desc[WB] = 0x24;
    pos.board_desc[WN] = 0x42;
    pos.board_desc[WR] = 0x81;
    pos.board_desc[WP] = 0xFF00;
    pos.board_desc[BK] = 0x1000000000000000;
    pos.board_desc[BQ] = 0x0800000000000000;
    pos.board_desc[BB] = 0x2400000000000000;
    pos.board_desc[BN] = 0x4200000000000000;
    pos.board_desc[BR] = 0x8100000000000000;
    pos.board_desc[BP] = 0x00FF000000000000;
    pos.board_desc[WHITE_OCCUPIED_idx] = 0xFFFF;
    pos.board_desc[BLACK_OCCUPIED_idx] = 0xFFFF000000000000;
    pos.board_desc[All_idx] = 0xFFFF00000000FFFF;
    for (int layout : {All90R_idx, All45R_idx, All45L_idx})
        pos.board_desc[layout] = toLayout(pos.board_desc[All_idx], layout);
    pos.board_desc[EN_PASS_SQUARE] = 0;
    pos.moving_side = WHITE;
    pos.num_halfmoves = 0;
    pos.num_fullmoves = 1;
    pos.castle_flags = W_K_CAS_BIT | W_Q_CAS_BIT | B_K_CAS_BIT | B_Q_CAS_BIT;
    pos.castling = CastlingSetup{};
    // The mailbox needs the finished layers. The key follows once side, rights and castling data
    // are set as well.
    rebuildMailbox(pos);
    pos.material_balance = 0;
    pos.hash = computeHash(pos);
}

// Every move pushes one entry on each of these together, so they stay level when cut alike.
void forgetOldestHistory(Position& pos, std::size_t entries) {
    // ep_stack is left out because makeMove does not push on it.
    pos.board_desc_stack.dropOldest(entries);
    pos.mb_stack.dropOldest(entries);
    pos.castle_flags_stack.dropOldest(entries);
    pos.halfmove_stack.dropOldest(entries);
    pos.hash_stack.dropOldest(entries);
    pos.material_stack.dropOldest(entries);
}

void clearHistory(Position& pos) {
    // The largest possible count asks for every entry to go. ep_stack, which null moves fill, is
    // emptied separately.
    forgetOldestHistory(pos, std::numeric_limits<std::size_t>::max());
    pos.ep_stack.items.clear();
}

std::string squareName(Square s) {
    // The braces build a string of two characters: square 20 gives "e3".
    return {char('a' + fileOf(s)), char('1' + rankOf(s))};
}

void printBoard(const Position& pos) {
    printLine("[current board]");
    for (int rank = 7; rank >= 0; --rank) {
        std::string line;
        for (int file = 0; file < 8; ++file) {
            // Reads the layers through pieceAt, so the picture does not depend on the mailbox.
            const int piece = pieceAt(pos, makeSquare(file, rank));
            line += piece == EMPTY ? '.' : pieceChar(piece);
        }
        printLine(line);
    }
    printLine("flags set:");
    if (pos.castle_flags & W_K_CAS_BIT) printLine("W_K_CAS");
    if (pos.castle_flags & W_Q_CAS_BIT) printLine("W_Q_CAS");
    if (pos.castle_flags & B_K_CAS_BIT) printLine("B_K_CAS");
    if (pos.castle_flags & B_Q_CAS_BIT) printLine("B_Q_CAS");
    const Bitboard ep = pos.board_desc[EN_PASS_SQUARE];
    printLine("en passant square: " + (ep ? squareName(bitScan(ep)) : std::string("-")));
    printLine("hash: " + std::to_string(pos.hash));
    printLine(std::string("moving side: ") + sideChar(pos.moving_side));
    printLine("num_halfmoves: " + std::to_string(pos.num_halfmoves));
    printLine("num_fullmoves: " + std::to_string(pos.num_fullmoves));
    printLine("[/current board]");
}

// Prints the eighth rank first and the a-file on the left, which puts bit 0 at the lower left. A
// bitboard in a rotated layout appears by layout position, not by real square.
void printbb(Bitboard b) {
    for (int rank = 7; rank >= 0; --rank) {
        std::string line;
        for (int file = 0; file < 8; ++file)
            line += (b >> makeSquare(file, rank)) & 1 ? "1 " : "0 ";
        printLine(line);
    }
}
