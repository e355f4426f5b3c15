// The command loop: the command table and its dispatch.
#pragma once

#include <string>

#include "frontend/input.h"
#include "frontend/state.h"

using CommandHandler = void (*)(Engine& engine, const CommandLine& command);

// Tests the line against every entry in order and runs each that matches, then the
// end-of-line step. A pondering step inside a handler may hand over the line that ended it
// (engine.restartLine): the dispatch then starts again from entry 1 with that line.
void dispatch(Engine& engine, std::string line);
// Lines that arrive while the engine thinks its own move: "quit", "post" and "nopost" are
// carried out at once, "?" asks for the move now, the commands that change the game or the
// mode end the search without a move; all but those carried out wait for the loop. Returns
// whether the line waits.
bool lineWhileThinking(Engine& engine, const std::string& line);
// The same while perft or divide counts: only the lines carried out at once act.
bool lineWhileCounting(Engine& engine, const std::string& line);
[[noreturn]] void commandLoop(Engine& engine);  // reads and dispatches lines until the process ends
