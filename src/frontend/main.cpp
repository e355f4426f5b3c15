// Quillmoor: a chess engine for the xboard/WinBoard protocol, version 2, and for UCI.
#include <cstdio>
#include <iostream>

#include "board/output.h"
#include "frontend/config.h"
#include "frontend/engine.h"
#include "frontend/input.h"
#include "frontend/uci/uci.h"
#include "frontend/xboard/commands.h"
#include "frontend/xboard/session.h"

#ifdef QUILLMOOR_PROFILE_DUMP
// The instrumented build of profile-guided optimisation links every call of _Exit to this, so
// that the profile is written before the process ends.
extern "C" void __gcov_dump();
extern "C" [[noreturn]] void __real__Exit(int status);
extern "C" [[noreturn]] void __wrap__Exit(int status) {
    __gcov_dump();
    __real__Exit(status);
}
#endif

int main() {
    startInputReader();
    // A first line "uci" chooses that protocol for the whole process; its interface gets the
    // start-up lines as messages of its own.
    const bool uci = firstLineIs("uci");
    if (uci) setLinePrefix("info string ");
    Settings settings;
    readConfig(settings);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::cout.setf(std::ios::unitbuf);
    // Never destroyed: the process ends by _Exit or exit, and no destructor may run while the
    // background thread still searches.
    Engine& engine = *new Engine(settings);
    if (uci || !engine.settings[DELAY_INIT]) setUpEngine(engine);
    setLinePrefix("");
    if (uci) uciLoop(engine);
    commandLoop(*new Xboard(engine));
}
