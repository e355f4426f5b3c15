// The xboard command loop: the command table and its dispatch.
#pragma once

#include <string>

#include "frontend/input.h"
#include "frontend/xboard/session.h"

using CommandHandler = void (*)(Xboard& xb, const CommandLine& command);

// Tests the line against every entry in order and runs each that matches, then the
// end-of-line step. A handler after which pondering is due (xb.ponderDue) ends the line's
// entries: the engine ponders until the next line, and the dispatch starts again from entry 1
// with that line.
void dispatch(Xboard& xb, std::string line);
// Lines that arrive while the engine thinks its own move: "quit", "post" and "nopost" are
// carried out at once, "?" asks for the move now, the commands that change the game or the
// mode end the search without a move; all but those carried out wait for the loop. Returns
// whether the line waits.
bool lineWhileThinking(Xboard& xb, const std::string& line);
// The same while perft or divide counts: only the lines carried out at once act.
bool lineWhileCounting(Xboard& xb, const std::string& line);
// Reads and dispatches lines until the process ends; lines that arrive while the engine thinks
// or counts are shown to lineWhileThinking and lineWhileCounting.
[[noreturn]] void commandLoop(Xboard& xb);
