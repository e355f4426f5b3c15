// In-process board tests: the start-up tables built once, and a copy of every field of the
// position (history stacks by size) to show that an operation restored or kept it exactly.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "board/fen.h"
#include "board/position.h"
#include "movegen/attacks.h"

// Sets up a position that must be accepted and pass the consistency check without a word.
inline void setUpQuietly(Position& pos, const char* fen) {
    ::testing::internal::CaptureStdout();
    const bool accepted = setBoardFromFEN(pos, fen);
    const std::string output = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(accepted) << fen;
    ASSERT_EQ(output, "") << fen;
}

inline void buildTablesOnce() {
    static const bool built = (initTables(), true);
    (void)built;
}

struct PositionSnapshot {
    Layers layers;
    Mailbox mailbox;
    int side;
    std::uint8_t flags;
    int halfmoves, fullmoves;
    std::uint64_t key;
    int material;
    std::size_t stackSizes[7];

    static PositionSnapshot take(const Position& pos) {
        return {pos.board_desc,
                pos.mb,
                pos.moving_side,
                pos.castle_flags,
                pos.num_halfmoves,
                pos.num_fullmoves,
                pos.hash,
                pos.material_balance,
                {pos.board_desc_stack.size(), pos.mb_stack.size(), pos.castle_flags_stack.size(),
                 pos.halfmove_stack.size(), pos.hash_stack.size(), pos.material_stack.size(), pos.ep_stack.size()}};
    }
    bool operator==(const PositionSnapshot&) const = default;
};

// The material of the mailbox, counted from scratch.
inline int materialFromScratch(Position& pos) {
    int total = 0;
    for (std::uint8_t piece : pos.mb)
        if (piece < 12) total += pieceValue[piece];
    return total;
}
