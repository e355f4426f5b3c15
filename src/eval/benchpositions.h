// Module eval: the 100 positions of the "bench" command, in FEN with four fields.
#pragma once

constexpr int BENCH_POSITION_COUNT = 100;
extern const char* const benchPositions[BENCH_POSITION_COUNT];
