#include "board/position.h"

#include <limits>
#include <string>

#include "board/output.h"
#include "movegen/attacks.h"
#include "board/random.h"

namespace {

constexpr Mailbox emptyMailbox() {
    Mailbox box{};
    for (auto& entry : box) entry = EMPTY;
    return box;
}

constexpr char pieceLetters[] = "KQBNRPkqbnrp";

}  // namespace

Layers board_desc{};
Mailbox mb = emptyMailbox();
int moving_side = WHITE;
std::uint8_t castle_flags = 0;
int num_halfmoves = 0;
int num_fullmoves = 1;
std::uint64_t hash = 0;
int material_balance = 0;

// Created before main runs, with the capacities the engine has always started from.
Stack<Layers> board_desc_stack(2);
Stack<Mailbox> mb_stack(2);
Stack<std::uint8_t> castle_flags_stack(2);
Stack<int> halfmove_stack(2);
Stack<std::uint64_t> hash_stack(2);
Stack<int> material_stack(50);
Stack<Bitboard> ep_stack(2);

char pieceChar(int piece) {
    return piece >= 0 && piece < 12 ? pieceLetters[piece] : ' ';
}

int pieceFromChar(char c) {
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

int pieceAt(Square s) {
    const Bitboard b = squareBit(s);
    for (int piece = 0; piece < 12; ++piece)
        if (board_desc[piece] & b) return piece;
    return EMPTY;
}

void rebuildMailbox() {
    for (Square s = 0; s < 64; ++s) mb[s] = std::uint8_t(pieceAt(s));
}

bool hasPieces() {
    const int offset = moving_side == WHITE ? 0 : 6;
    const Bitboard kingAndPawns = board_desc[WK + offset] | board_desc[WP + offset];
    return board_desc[moving_side == WHITE ? WHITE_OCCUPIED_idx : BLACK_OCCUPIED_idx] != kingAndPawns;
}

Bitboard toLayout(Bitboard b, int layout) {
    const std::uint32_t* squareAt = layout == All90R_idx   ? layout90R
                                    : layout == All45R_idx ? layout45R
                                    : layout == All45L_idx ? layout45L
                                                           : nullptr;
    if (!squareAt) return b;
    Bitboard result = 0;
    for (int p = 0; p < 64; ++p)
        if ((b >> squareAt[p]) & 1) result |= Bitboard{1} << p;
    return result;
}

void setInitialPosition() {
    board_desc = Layers{};
    board_desc[WK] = 0x10;
    board_desc[WQ] = 0x8;
    board_desc[WB] = 0x24;
    board_desc[WN] = 0x42;
    board_desc[WR] = 0x81;
    board_desc[WP] = 0xFF00;
    board_desc[BK] = 0x1000000000000000;
    board_desc[BQ] = 0x0800000000000000;
    board_desc[BB] = 0x2400000000000000;
    board_desc[BN] = 0x4200000000000000;
    board_desc[BR] = 0x8100000000000000;
    board_desc[BP] = 0x00FF000000000000;
    board_desc[WHITE_OCCUPIED_idx] = 0xFFFF;
    board_desc[BLACK_OCCUPIED_idx] = 0xFFFF000000000000;
    board_desc[All_idx] = 0xFFFF00000000FFFF;
    for (int layout : {All90R_idx, All45R_idx, All45L_idx})
        board_desc[layout] = toLayout(board_desc[All_idx], layout);
    board_desc[EN_PASS_SQUARE] = 0;
    moving_side = WHITE;
    num_halfmoves = 0;
    num_fullmoves = 1;
    castle_flags = W_K_CAS_BIT | W_Q_CAS_BIT | B_K_CAS_BIT | B_Q_CAS_BIT;
    rebuildMailbox();
    material_balance = 0;
    hash = computeHash();
}

// Every move pushes one entry on each of these together, so they stay level when cut alike.
void forgetOldestHistory(std::size_t entries) {
    board_desc_stack.dropOldest(entries);
    mb_stack.dropOldest(entries);
    castle_flags_stack.dropOldest(entries);
    halfmove_stack.dropOldest(entries);
    hash_stack.dropOldest(entries);
    material_stack.dropOldest(entries);
}

void clearHistory() {
    forgetOldestHistory(std::numeric_limits<std::size_t>::max());
    ep_stack.items.clear();
}

std::string squareName(Square s) {
    return {char('a' + fileOf(s)), char('1' + rankOf(s))};
}

void printBoard() {
    printLine("[current board]");
    for (int rank = 7; rank >= 0; --rank) {
        std::string line;
        for (int file = 0; file < 8; ++file) {
            const int piece = pieceAt(makeSquare(file, rank));
            line += piece == EMPTY ? '.' : pieceChar(piece);
        }
        printLine(line);
    }
    printLine("flags set:");
    if (castle_flags & W_K_CAS_BIT) printLine("W_K_CAS");
    if (castle_flags & W_Q_CAS_BIT) printLine("W_Q_CAS");
    if (castle_flags & B_K_CAS_BIT) printLine("B_K_CAS");
    if (castle_flags & B_Q_CAS_BIT) printLine("B_Q_CAS");
    const Bitboard ep = board_desc[EN_PASS_SQUARE];
    printLine("en passant square: " + (ep ? squareName(bitScan(ep)) : std::string("-")));
    printLine("hash: " + std::to_string(hash));
    printLine(std::string("moving side: ") + sideChar(moving_side));
    printLine("num_halfmoves: " + std::to_string(num_halfmoves));
    printLine("num_fullmoves: " + std::to_string(num_fullmoves));
    printLine("[/current board]");
}

void printbb(Bitboard b) {
    for (int rank = 7; rank >= 0; --rank) {
        std::string line;
        for (int file = 0; file < 8; ++file)
            line += (b >> makeSquare(file, rank)) & 1 ? "1 " : "0 ";
        printLine(line);
    }
}
