#include "frontend/xboard/level.h"

#include <algorithm>
#include <limits>

#include "board/fen.h"

namespace {

// Reads a line left to right: space-separated tokens (a run of spaces is one separator), or
// the plain text up to a given character.
struct LineReader {
    std::string_view text;
    std::size_t pos = 0;

    std::string_view until(char stop) {
        const std::size_t start = pos;
        while (pos < text.size() && text[pos] != stop) ++pos;
        return text.substr(start, pos - start);
    }
    std::string_view nextToken() {
        while (pos < text.size() && text[pos] == ' ') ++pos;
        return until(' ');
    }
};

// Clock fields are 32-bit: a time control beyond that range is held at its end.
int clampToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

}  // namespace

TimeControl parseLevel(std::string_view line) {
    LineReader reader{line};
    reader.nextToken();  // the command word
    const int mps = std::clamp(readLenientInt(reader.nextToken()), 0, MAX_MOVES_PER_CONTROL);
    long long base;
    if (line.find(':', reader.pos) != std::string_view::npos) {
        const long long minutes = readLenientInt(reader.until(':'));
        ++reader.pos;  // the colon
        const long long seconds = readLenientInt(reader.until(' '));
        base = 60 * minutes + seconds;
    } else {
        base = 60LL * readLenientInt(reader.nextToken());
    }
    const double inc = clampedSeconds(readLenientDouble(reader.nextToken()));
    const int baseSeconds = clampToInt(std::clamp<long long>(base, -MAX_CLOCK_SECONDS, MAX_CLOCK_SECONDS));

    int mode = INCREMENTAL, movesPerControl = 0;
    double addSeconds = inc;
    if (inc == 0 && mps != 0) {
        mode = CONVENTIONAL;
        movesPerControl = mps;
        addSeconds = baseSeconds;
    }
    return {mode, movesPerControl, baseSeconds, addSeconds};
}
