// Quillmoor: a chess engine for the xboard/WinBoard protocol, version 2.
#include <cstdio>
#include <iostream>

#include "frontend/commands.h"
#include "frontend/config.h"
#include "frontend/protocol.h"
#include "frontend/state.h"

int main() {
    Settings settings;
    readConfig(settings);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::cout.setf(std::ios::unitbuf);
    // Never destroyed: the process ends by _Exit or exit, and no destructor may run while the
    // background thread still searches.
    Engine& engine = *new Engine(settings);
    if (!engine.settings[DELAY_INIT]) initialiseEngine(engine);
    engine.xboardMode = false;
    commandLoop(engine);
}
