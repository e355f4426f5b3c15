// The rotated numberings of the squares behind the occupancy layers 15 to 17.
#pragma once

#include <cstdint>

#include "board/types.h"

extern const std::uint32_t layout90R[64];  // layout position -> square
extern const std::uint32_t layout45R[64];
extern const std::uint32_t layout45L[64];
extern std::uint32_t rot90[64];            // square -> layout position
extern std::uint32_t rot45R[64];
extern std::uint32_t rot45L[64];
extern Bitboard bit[64];                   // 1 << s
extern Bitboard bit90R[64];                // the square's bit in each layout
extern Bitboard bit45R[64];
extern Bitboard bit45L[64];

void initLayouts();  // the square-to-layout tables; run once at start-up by initTables
