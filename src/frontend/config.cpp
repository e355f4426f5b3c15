#include "frontend/config.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "board/fen.h"
#include "board/output.h"

namespace {

constexpr int LINE_BUFFER = 256;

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
// entry counts hold, and the settings whose table entry gives bounds for other reasons.
int checkedValue(const Setting& setting, int n) {
    if (n >= setting.minimum && n <= setting.maximum) return n;
    std::fflush(stdout);
    const std::string key(setting.key);
    if (setting.maximum == NO_MOST)
        std::fprintf(stderr, "Error: config option %s must be at least %d.\n", key.c_str(), setting.minimum);
    else
        std::fprintf(stderr, "Error: config option %s must be at least %d and at most %d.\n", key.c_str(),
                     setting.minimum, setting.maximum);
    std::fflush(stderr);
    std::exit(1);
}

// Stores one setting and prints its message.
void applySetting(Settings& settings, const Setting& setting, int n) {
    const int value = storedValue(setting, checkedValue(setting, n));
    settings.values[&setting - settingTable.data()] = value;
    if (setting.kind == SettingKind::ON_OFF)
        printLine(value ? setting.message : setting.offMessage);
    else
        printfLine(setting.message, setting.kind == SettingKind::NUMBER ? n : value);
}

}  // namespace

void readConfig(Settings& settings) {
    std::FILE* file = std::fopen(configFileName.c_str(), "r");
    if (!file) {
        printLine("WARNING: no config file found. Running with default settings.");
        return;
    }
    // A line longer than the buffer arrives in pieces; each piece is read as a line of its own.
    char line[LINE_BUFFER];
    while (std::fgets(line, sizeof line, file)) {
        if (!consideredLine(line)) continue;
        char key[LINE_BUFFER], value[LINE_BUFFER];
        if (std::sscanf(line, "%255s = %255s", key, value) < 2)
            fatal("Error parsing this line in config file: %s", line);
        if (const Setting* setting = findSetting(key)) {
            applySetting(settings, *setting, readLenientInt(value));
            continue;
        }
        if (!settings[IGNORE_UNKNOWN_OPTIONS]) fatal("Error: config option %s not recognized.\n", key);
        printfLine("Warning: config option %s not recognized.", key);
    }
    std::fclose(file);
}
