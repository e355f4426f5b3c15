// The UCI protocol: chosen by a first input line "uci", it serves the rest of the process on the
// same position, search, evaluation, book and settings as the xboard commands.
#pragma once

#include "frontend/engine.h"

// Answers the "uci" line that chose the protocol, then reads and answers UCI commands until
// "quit" or the end of input. Every search runs on the background thread, so that "stop",
// "isready", "ponderhit" and "quit" are read while it thinks.
[[noreturn]] void uciLoop(Engine& engine);
