// The developer's diagnostic commands: board and bitboard dumps, attack maps, the consistency
// check, perft and divide, the evaluation and exchange values, the clocks and the benchmark.
#pragma once

#include "frontend/commands.h"

void handlePrintboard(const CommandLine& command);
void handleTestUnderAtk(const CommandLine& command);
void handlePerft(const CommandLine& command);
void handleDivide(const CommandLine& command);
void handlePrintbb(const CommandLine& command);
void handleCheck(const CommandLine& command);
void handleGetreadings(const CommandLine& command);
void handleEval(const CommandLine& command);
void handleSee(const CommandLine& command);
void handleBench(const CommandLine& command);
void handleTmp(const CommandLine& command);
