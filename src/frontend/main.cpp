// Quillmoor: a chess engine for the xboard/WinBoard protocol, version 2.
#include <cstdio>
#include <iostream>

#include "frontend/commands.h"
#include "frontend/config.h"
#include "frontend/protocol.h"
#include "frontend/state.h"

int main() {
    readConfig();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::cout.setf(std::ios::unitbuf);
    if (!delay_init) initialiseEngine();
    xboardMode = false;
    commandLoop();
}
