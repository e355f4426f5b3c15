// The developer's diagnostic commands: board and bitboard dumps, attack maps, the consistency
// check, perft and divide, the evaluation and exchange values, the clocks and the benchmark.
#pragma once

#include "frontend/input.h"
#include "frontend/xboard/session.h"

void handlePrintboard(Xboard& xb, const CommandLine& command);
void handleTestUnderAtk(Xboard& xb, const CommandLine& command);
void handlePerft(Xboard& xb, const CommandLine& command);
void handleDivide(Xboard& xb, const CommandLine& command);
void handlePrintbb(Xboard& xb, const CommandLine& command);
void handleCheck(Xboard& xb, const CommandLine& command);
void handleGetreadings(Xboard& xb, const CommandLine& command);
void handleEval(Xboard& xb, const CommandLine& command);
void handleSee(Xboard& xb, const CommandLine& command);
void handleBench(Xboard& xb, const CommandLine& command);
void handleTmp(Xboard& xb, const CommandLine& command);
