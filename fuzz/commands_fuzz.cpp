// Any sequence of lines through the engine's real command dispatch, the pondering step's own
// reading of the next line included. Each input starts from a fresh engine state; after every
// line the board's layers, mailbox and key must agree.
//
// Kept out, as no fault of the engine: "quit" (it ends the process), "bench" and perft or
// divide deeper than 3 (seconds of work by design), "createbook " with anything but a
// plain file name (it would read any file or device), and "memory " beyond 64 megabytes (more
// than the fuzzer lets one allocation take). The settings from the interface are on, so that
// "option ", "memory " and "cores " reach their handlers. Searches are kept short by taking the
// time off both clocks before each line: the clocks keep their modes and move counts, so the
// time allocation still meets whatever controls the lines set up.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "board/fen.h"
#include "board/position.h"
#include "frontend/engine.h"
#include "frontend/xboard/commands.h"
#include "frontend/xboard/session.h"
#include "search/searcher.h"
#include "search/clock.h"
#include "support.h"

namespace {

constexpr int DEEPEST_PERFT = 3;
constexpr int LARGEST_MEMORY = 64;
constexpr double CLOCK_SECONDS = 0.01;
// Read by the dispatch once the input is used up: force mode, so that no engine move and no
// pondering step reads past the end.
constexpr std::string_view LAST_LINE = "force";

bool plainFileName(std::string_view name) {
    if (name.empty() || name.size() > 32 || name[0] == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

bool keptOut(std::string_view line) {
    if (startsWith("quit", line) || startsWith("bench", line)) return true;
    if (startsWith("perft ", line)) return readLenientInt(line.substr(6)) > DEEPEST_PERFT;
    if (startsWith("divide ", line)) return readLenientInt(line.substr(7)) > DEEPEST_PERFT;
    if (startsWith("createbook ", line)) return !plainFileName(line.substr(11));
    if (startsWith("memory ", line)) return readLenientInt(line.substr(7)) > LARGEST_MEMORY;
    return false;
}

void takeTimeOff(Clock& c) {
    c.baseSeconds = std::min(c.baseSeconds, 0);
    c.addSeconds = std::min(c.addSeconds, 0.0);
    clockSetRemaining(c, std::min(clockRemaining(c), CLOCK_SECONDS));
}

// A reading given while no game runs is held until "go" starts one; it is cut down as the
// clocks are, or that "go" would think for the time it reads.
void takeTimeOff(std::optional<double>& heldReading) {
    if (heldReading) heldReading = std::min(*heldReading, CLOCK_SECONDS);
}

// A freshly started engine with small tables. A book an earlier input wrote is removed first,
// so that every input starts without one, as the first did.
std::unique_ptr<Engine> freshEngine() {
    Settings settings;
    settings.values[HASH_SIZE] = 1;
    settings.values[PAWN_HASH_SIZE] = 1;
    settings.values[GUI_OPTIONS] = 1;
    std::remove("book.bin");
    auto engine = std::make_unique<Engine>(settings);
    setUpEngine(*engine);
    return engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (initFuzzEngine(), true);
    (void)ready;
    const std::unique_ptr<Engine> engine = freshEngine();
    const std::unique_ptr<Xboard> xboard = std::make_unique<Xboard>(*engine);

    std::string lines;
    for (std::string_view line : splitLines(asText(data, size)))
        if (!keptOut(line)) lines.append(line).append("\n");
    lines.append(LAST_LINE).append("\n");
    std::istringstream input(lines);
    std::streambuf* const standardInput = std::cin.rdbuf(input.rdbuf());

    while (std::cin.peek() != std::char_traits<char>::eof()) {
        takeTimeOff(*engine->game.clocks.whiteClock);
        takeTimeOff(*engine->game.clocks.blackClock);
        takeTimeOff(xboard->heldOwnTime);
        takeTimeOff(xboard->heldOpponentTime);
        dispatch(*xboard, readCommandLine());
        if (!xboard->analyzeMode) requireSoundPosition(engine->game.pos);
    }
    searchStop(engine->searcher);
    requireSoundPosition(engine->game.pos);
    std::cin.rdbuf(standardInput);
    return 0;
}
