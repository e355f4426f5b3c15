/*
 * Finds rows of the settings table by key and stores values under their ids; storing checks no
 * bounds, so callers test them first.
 */
#include "frontend/settings.h"

#include <algorithm>

const Setting* findSetting(std::string_view key) {
    for (const Setting& setting : settingTable)
        if (setting.key == key) return &setting;
    return nullptr;
}

// The id is the row's distance from the table's start, so the reference must be to a row of
// settingTable itself, never to a copy.
SettingId settingId(const Setting& setting) { return static_cast<SettingId>(&setting - settingTable.data()); }

bool withinBounds(const Setting& setting, int value) { return value >= setting.minimum && value <= setting.maximum; }

void storeSetting(Settings& settings, const Setting& setting, int value) {
    settings.values[settingId(setting)] = storedValue(setting, value);
}

bool isUserSetting(const Setting& setting) {
    constexpr std::array<std::string_view, 12> notOffered{
        "gui_options",  "delay_init",    "ignore_unknown_options", "ponder",        "hash_size", "pawn_hash_size",
        "resign_depth", coresSettingKey, "own_book",               "move_overhead", "multi_pv", "strong_search"};
    return std::find(notOffered.begin(), notOffered.end(), setting.key) == notOffered.end();
}
