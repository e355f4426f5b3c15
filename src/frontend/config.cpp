#include "frontend/config.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "board/fen.h"
#include "board/output.h"
#include "frontend/files.h"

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
// entry counts hold, and the settings whose table entry gives bounds for other reasons.
int checkedValue(const Setting& setting, int n) {
    if (withinBounds(setting, n)) return n;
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
    storeSetting(settings, setting, checkedValue(setting, n));
    const int value = settings[settingId(setting)];
    if (setting.kind == SettingKind::ON_OFF)
        printLine(value ? setting.message : setting.offMessage);
    else
        printfLine(setting.message, setting.kind == SettingKind::NUMBER ? n : value);
}

}  // namespace

void readConfig(Settings& settings) {
    // A directory, a device or a pipe under the name is no settings file: /dev/zero would never
    // end, and opening a pipe waits for a writer.
    const std::string path = findConfigFile(currentFilePlaces(), configFileName);
    std::error_code error;
    std::FILE* file = std::filesystem::is_regular_file(path, error) ? std::fopen(path.c_str(), "r") : nullptr;
    if (!file) {
        printLine("WARNING: no config file found. Running with default settings.");
        return;
    }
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
        if (const Setting* setting = findSetting(key.data())) {
            applySetting(settings, *setting, readLenientInt(value.data()));
            continue;
        }
        if (!settings[IGNORE_UNKNOWN_OPTIONS]) fatal("Error: config option %s not recognized.\n", key.data());
        printfLine("Warning: config option %s not recognized.", key.data());
    }
    std::free(line);
    std::fclose(file);
}
