// The developer's diagnostic commands: board and bitboard dumps, attack maps, the consistency
// check, perft and divide, the evaluation and exchange values, the clocks and the benchmark.
#pragma once

#include "frontend/input.h"
#include "frontend/state.h"

void handlePrintboard(Engine& engine, const CommandLine& command);
void handleTestUnderAtk(Engine& engine, const CommandLine& command);
void handlePerft(Engine& engine, const CommandLine& command);
void handleDivide(Engine& engine, const CommandLine& command);
void handlePrintbb(Engine& engine, const CommandLine& command);
void handleCheck(Engine& engine, const CommandLine& command);
void handleGetreadings(Engine& engine, const CommandLine& command);
void handleEval(Engine& engine, const CommandLine& command);
void handleSee(Engine& engine, const CommandLine& command);
void handleBench(Engine& engine, const CommandLine& command);
void handleTmp(Engine& engine, const CommandLine& command);
