#include "frontend/config.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "board/fen.h"
#include "board/output.h"
#include "frontend/state.h"

namespace {

// Only lines that start with B..Y or b..y hold settings; everything else is a comment.
bool consideredLine(const char* line) {
    const char c = line[0];
    return (c >= 'B' && c <= 'Y') || (c >= 'b' && c <= 'y');
}

[[noreturn]] void fatal(const char* format, const char* text) {
    std::fflush(stdout);
    std::fprintf(stderr, format, text);
    std::fflush(stderr);
    std::exit(1);
}

// Values the engine cannot work with are refused at start-up: table sizes beyond what their
// entry counts hold, and a negative null-move reduction, whose null-move searches would go
// deeper than the node they start from, so that even the first iteration never ends.
int checkedSetting(const char* key, int n, int least, int largest = INT_MAX) {
    if (n < least || n > largest) {
        std::fflush(stdout);
        if (largest == INT_MAX)
            std::fprintf(stderr, "Error: config option %s must be at least %d.\n", key, least);
        else
            std::fprintf(stderr, "Error: config option %s must be at least %d and at most %d.\n", key, least, largest);
        std::fflush(stderr);
        std::exit(1);
    }
    return n;
}

const char* onOff(bool flag, const char* on, const char* off) { return flag ? on : off; }

// Applies one known key and prints its message; false when the key is unknown.
bool applySetting(std::string_view key, int n, bool& ignoreUnknown) {
    if (key == "hash_size") {
        hash_size = checkedSetting("hash_size", n, 1, MAX_HASH_SIZE);
        printfLine("transposition table size set to %dMB.", hash_size);
    } else if (key == "pawn_hash_size") {
        pawn_hash_entries = static_cast<std::uint32_t>(checkedSetting("pawn_hash_size", n, 1, MAX_PAWN_HASH_SIZE)) * 65536u;
        printfLine("pawn hash table size set to %dMB.", n);
    } else if (key == "ponder") {
        ponderEnabled = n != 0;
        printLine(onOff(ponderEnabled, "pondering enabled.", "pondering disabled."));
    } else if (key == "resign") {
        resign_threshold = n == INT_MIN ? INT_MIN : -std::abs(n);
        printfLine("resign threshold set to: %d.", resign_threshold);
    } else if (key == "ignore_unknown_options") {
        ignoreUnknown = n != 0;
        printfLine("ignore unknown options set to %d", ignoreUnknown ? 1 : 0);
    } else if (key == "use_tabs_in_post") {
        use_tabs_in_post = n != 0;
        printLine(onOff(use_tabs_in_post, "tabs in thinking output enabled.", "tabs in thinking output disabled."));
    } else if (key == "resign_depth") {
        resign_depth = n;
        printfLine("resign depth set to %d.", n);
    } else if (key == "resign_count") {
        resign_count = n;
        printfLine("resign count set to %d.", n);
    } else if (key == "R_null_move") {
        R_null_move = checkedSetting("R_null_move", n, 0);
        printfLine("R (null move reduction) set to %d.", n);
    } else if (key == "delay_init") {
        delay_init = n != 0;
        printfLine("delay initialization set to %d.", delay_init ? 1 : 0);
    } else if (key == "out_of_book_moves") {
        out_of_book_moves = n;
        printfLine("out of book moves that get extra time set to %d.", n);
    } else if (key == "fail_low_threshold") {
        fail_low_threshold = n;
        printfLine("fail_low_threshold set to %d.", n);
    } else if (key == "easy_move_delta") {
        easy_move_delta = n;
        printfLine("easy_move_delta set to %d.", n);
    } else {
        return false;
    }
    return true;
}

}  // namespace

void readConfig() {
    // A directory, a device or a pipe under the name is no settings file: /dev/zero would never
    // end, and opening a pipe waits for a writer.
    std::error_code error;
    std::FILE* file =
        std::filesystem::is_regular_file(configFileName, error) ? std::fopen(configFileName.c_str(), "r") : nullptr;
    if (!file) {
        printLine("WARNING: no config file found. Running with default settings.");
        return;
    }
    bool ignoreUnknown = false;
    // Each line is read whole, whatever its length: a piece of a long comment must never be
    // taken for a setting.
    char* line = nullptr;
    std::size_t capacity = 0;
    ssize_t length;
    while ((length = getline(&line, &capacity, file)) > 0) {
        if (!consideredLine(line)) continue;
        // As long as the line, so that neither key nor value is ever cut
        std::vector<char> key(static_cast<std::size_t>(length) + 1), value(static_cast<std::size_t>(length) + 1);
        if (std::sscanf(line, "%s = %s", key.data(), value.data()) < 2)
            fatal("Error parsing this line in config file: %s", line);
        if (applySetting(key.data(), readLenientInt(value.data()), ignoreUnknown)) continue;
        if (!ignoreUnknown) fatal("Error: config option %s not recognized.\n", key.data());
        printfLine("Warning: config option %s not recognized.", key.data());
    }
    std::free(line);
    std::fclose(file);
}
