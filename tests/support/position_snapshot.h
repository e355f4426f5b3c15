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
inline void setUpQuietly(const char* fen) {
    ::testing::internal::CaptureStdout();
    const bool accepted = setBoardFromFEN(fen);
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

    static PositionSnapshot take() {
        return {board_desc, mb, moving_side, castle_flags, num_halfmoves, num_fullmoves, hash, material_balance,
                {board_desc_stack.size(), mb_stack.size(), castle_flags_stack.size(), halfmove_stack.size(),
                 hash_stack.size(), material_stack.size(), ep_stack.size()}};
    }
    bool operator==(const PositionSnapshot&) const = default;
};

// The material of the mailbox, counted from scratch.
inline int materialFromScratch() {
    int total = 0;
    for (std::uint8_t piece : mb)
        if (piece < 12) total += pieceValue[piece];
    return total;
}
