// Positions for the move-generation tests, set up straight in the layers: also those that no
// FEN the reader accepts can describe.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "board/position.h"
#include "board/random.h"
#include "movegen/attacks.h"
#include "board/move.h"

inline Square sq(const char* name) { return makeSquare(name[0] - 'a', name[1] - '1'); }

inline Bitboard squares(std::initializer_list<const char*> names) {
    Bitboard b = 0;
    for (const char* n : names) b |= squareBit(sq(n));
    return b;
}

// Derives the occupancy, rotated layers, mailbox and key from the twelve piece layers.
inline void completeLayers(Position& pos) {
    pos.board_desc[WHITE_OCCUPIED_idx] = pos.board_desc[BLACK_OCCUPIED_idx] = 0;
    pos.board_desc[All90R_idx] = pos.board_desc[All45R_idx] = pos.board_desc[All45L_idx] = 0;
    for (int p = WK; p <= WP; ++p) pos.board_desc[WHITE_OCCUPIED_idx] |= pos.board_desc[p];
    for (int p = BK; p <= BP; ++p) pos.board_desc[BLACK_OCCUPIED_idx] |= pos.board_desc[p];
    pos.board_desc[All_idx] = pos.board_desc[WHITE_OCCUPIED_idx] | pos.board_desc[BLACK_OCCUPIED_idx];
    pos.mb.fill(EMPTY);
    for (int p = WK; p <= BP; ++p)
        for (Bitboard b = pos.board_desc[p]; b; b &= b - 1) pos.mb[__builtin_ctzll(b)] = std::uint8_t(p);
    for (Bitboard b = pos.board_desc[All_idx]; b; b &= b - 1) {
        const Square s = __builtin_ctzll(b);
        pos.board_desc[All90R_idx] |= bit90R[s];
        pos.board_desc[All45R_idx] |= bit45R[s];
        pos.board_desc[All45L_idx] |= bit45L[s];
    }
    pos.hash = computeHash(pos);
}

// Exactly the given pieces on an otherwise empty board.
inline void placePieces(Position& pos, const std::vector<std::pair<int, const char*>>& pieces, int side, int castling = 0) {
    pos.board_desc = {};
    for (const auto& [piece, name] : pieces) pos.board_desc[piece] |= squareBit(sq(name));
    pos.moving_side = side;
    pos.castle_flags = std::uint8_t(castling);
    completeLayers(pos);
}

// Coordinate text of a move, with the promotion letter: "e2e4", "b7a8n".
inline std::string moveText(Move m) {
    std::string text = {char('a' + fileOf(moveFrom(m))), char('1' + rankOf(moveFrom(m))),
                        char('a' + fileOf(moveTo(m))), char('1' + rankOf(moveTo(m)))};
    if (isPromotion(m)) text += " qbnr"[movePromotion(m)];
    return text;
}

inline std::vector<std::string> moveTexts(const MoveList& list) {
    std::vector<std::string> texts;
    for (std::uint32_t i = 0; i < list.count; ++i) texts.push_back(moveText(list.moves[i]));
    return texts;
}

inline void buildTablesOnce() {
    static const bool built = (initTables(), true);
    (void)built;
}
