// The settings of the configuration file as one table: key, default, bounds and meaning of
// each. Every reader of settings (the configuration file, xboard's "option", UCI's "setoption")
// fills a Settings record from it.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "book/book.h"
#include "search/strength.h"

enum SettingId {
    HASH_SIZE,
    PAWN_HASH_SIZE,
    PONDER,
    RESIGN,
    IGNORE_UNKNOWN_OPTIONS,
    USE_TABS_IN_POST,
    RESIGN_DEPTH,
    RESIGN_COUNT,
    R_NULL_MOVE,
    DELAY_INIT,
    OUT_OF_BOOK_MOVES,
    FAIL_LOW_THRESHOLD,
    EASY_MOVE_DELTA,
    GUI_OPTIONS,
    THREADS,
    OWN_BOOK,
    MOVE_OVERHEAD,
    MULTI_PV,
    STRONG_SEARCH,
    LIMIT_STRENGTH,
    ELO,
    SETTING_COUNT
};

// How a value is taken and reported once read.
enum class SettingKind {
    NUMBER,      // stored as given; message with the value
    SWITCH,      // stored as 0 or 1; message with 0 or 1
    ON_OFF,      // stored as 0 or 1; message: the first text when on, the second when off
    NEGATED,     // stored as -|value|; message with the stored value
};

struct Setting {
    std::string_view key;
    int defaultValue;
    int minimum;          // a value outside [minimum, maximum] is refused at start-up
    int maximum;
    SettingKind kind;
    const char* message;  // printf format with one %d, or the ON_OFF text when on
    const char* offMessage;
    const char* meaning;
};

// Largest sizes whose entry counts still fit the tables' 32-bit counters.
constexpr int MAX_HASH_SIZE = 98303;       // megabytes, counted in entries of 24 bytes
constexpr int MAX_PAWN_HASH_SIZE = 65535;  // megabytes of 65536 pawn entries each
constexpr unsigned PAWN_ENTRIES_PER_MEGABYTE = 65536;
constexpr int MAX_THREADS = 256;
constexpr std::uint32_t pawnEntriesFor(int megabytes) {
    return static_cast<std::uint32_t>(megabytes) * PAWN_ENTRIES_PER_MEGABYTE;
}

constexpr int MAX_MOVE_OVERHEAD = 5000;     // milliseconds; more would leave no time at all
constexpr int MAX_MULTI_PV = 256;          // more than any position has moves
constexpr int NO_LEAST = INT_MIN;
constexpr int NO_MOST = INT_MAX;

// In SettingId order.
inline constexpr std::array<Setting, SETTING_COUNT> settingTable{{
    {"hash_size", 256, 1, MAX_HASH_SIZE, SettingKind::NUMBER, "transposition table size set to %dMB.", nullptr,
     "megabytes of transposition table"},
    {"pawn_hash_size", 8, 1, MAX_PAWN_HASH_SIZE, SettingKind::NUMBER, "pawn hash table size set to %dMB.", nullptr,
     "megabytes of pawn hash table (65536 entries each)"},
    {"ponder", 1, NO_LEAST, NO_MOST, SettingKind::ON_OFF, "pondering enabled.", "pondering disabled.",
     "think on the opponent's time"},
    {"resign", 950, NO_LEAST, NO_MOST, SettingKind::NEGATED, "resign threshold set to: %d.", nullptr,
     "final scores below minus this count towards resigning"},
    {"ignore_unknown_options", 0, NO_LEAST, NO_MOST, SettingKind::SWITCH, "ignore unknown options set to %d", nullptr,
     "later unknown keys are warned about instead of refused"},
    {"use_tabs_in_post", 0, NO_LEAST, NO_MOST, SettingKind::ON_OFF, "tabs in thinking output enabled.",
     "tabs in thinking output disabled.", "thinking-line fields separated by tabs"},
    {"resign_depth", 6, NO_LEAST, NO_MOST, SettingKind::NUMBER, "resign depth set to %d.", nullptr,
     "stored and reported only"},
    {"resign_count", 3, NO_LEAST, NO_MOST, SettingKind::NUMBER, "resign count set to %d.", nullptr,
     "low final scores in a row that resign"},
    // A negative reduction would make null-move searches deeper than the node they start from,
    // so that even the first iteration never ends.
    {"R_null_move", 3, 0, NO_MOST, SettingKind::NUMBER, "R (null move reduction) set to %d.", nullptr,
     "depth reduction of the null-move search"},
    {"delay_init", 0, NO_LEAST, NO_MOST, SettingKind::SWITCH, "delay initialization set to %d.", nullptr,
     "tables, book and clocks are set up at the first command that needs them"},
    {"out_of_book_moves", 5, NO_LEAST, NO_MOST, SettingKind::NUMBER,
     "out of book moves that get extra time set to %d.", nullptr, "moves after the book that get extra time"},
    {"fail_low_threshold", 50, NO_LEAST, NO_MOST, SettingKind::NUMBER, "fail_low_threshold set to %d.", nullptr,
     "score drop that extends the search time"},
    {"easy_move_delta", 200, NO_LEAST, NO_MOST, SettingKind::NUMBER, "easy_move_delta set to %d.", nullptr,
     "lead over every other move that makes a move easy"},
    {"gui_options", 0, NO_LEAST, NO_MOST, SettingKind::SWITCH, "gui options set to %d.", nullptr,
     "the handshake offers the interface memory, cores and the user settings as options"},
    {"threads", 1, 1, MAX_THREADS, SettingKind::NUMBER, "search threads set to %d.", nullptr,
     "threads that search each move together (bench always searches on one)"},
    {"own_book", 1, NO_LEAST, NO_MOST, SettingKind::SWITCH, "own book set to %d.", nullptr,
     "UCI: book moves are played (the OwnBook option)"},
    {"move_overhead", 50, 0, MAX_MOVE_OVERHEAD, SettingKind::NUMBER, "move overhead set to %dms.", nullptr,
     "UCI: milliseconds kept back from every clock reading (the Move Overhead option)"},
    {"multi_pv", 1, 1, MAX_MULTI_PV, SettingKind::NUMBER, "multi pv set to %d.", nullptr,
     "UCI: the best lines each iteration shows (the MultiPV option)"},
    {"strong_search", 0, NO_LEAST, NO_MOST, SettingKind::SWITCH, "strong search set to %d.", nullptr,
     "the stronger search: further pruning, reductions and move ordering"},
    {"limit_strength", 0, NO_LEAST, NO_MOST, SettingKind::SWITCH, "limit strength set to %d.", nullptr,
     "the engine plays its moves at the rating elo (UCI: the UCI_LimitStrength option)"},
    {"elo", MOST_ELO, LEAST_ELO, MOST_ELO, SettingKind::NUMBER, "elo set to %d.", nullptr,
     "the rating the engine plays at with limit_strength on (UCI: the UCI_Elo option)"},
}};

// The value a setting holds once read: NEGATED keeps -|value| (INT_MIN as it is), switches 0 or 1.
constexpr int storedValue(const Setting& setting, int value) {
    switch (setting.kind) {
        case SettingKind::NEGATED: return value == INT_MIN ? INT_MIN : value < 0 ? value : -value;
        case SettingKind::SWITCH:
        case SettingKind::ON_OFF: return value != 0;
        default: return value;
    }
}

// The value as the file or the interface gives it, of a stored one: resign 950 is stored as -950.
constexpr int givenValue(const Setting& setting, int stored) {
    return setting.kind == SettingKind::NEGATED && stored != INT_MIN ? -stored : stored;
}

// The values of every setting, by SettingId, and the one that is a text.
struct Settings {
    std::array<int, SETTING_COUNT> values = [] {
        std::array<int, SETTING_COUNT> defaults{};
        for (int id = 0; id < SETTING_COUNT; ++id)
            defaults[id] = storedValue(settingTable[id], settingTable[id].defaultValue);
        return defaults;
    }();
    int operator[](SettingId id) const { return values[id]; }
    // The book file UCI's BookFile option last named; the start-up reads book.bin, wherever the
    // files module finds it, and so xboard always does.
    std::string bookFile = bookFileName;
};

const Setting* findSetting(std::string_view key);  // the table's entry of that key, or null
SettingId settingId(const Setting& setting);       // the id of a row of the table
bool withinBounds(const Setting& setting, int value);  // inside [minimum, maximum]
// Stores the value as the setting keeps it (storedValue).
void storeSetting(Settings& settings, const Setting& setting, int value);

// The setting that "cores" sets, where the table has it.
inline constexpr std::string_view coresSettingKey = "threads";
// A setting the interface may offer as an option. Not those only the start-up or the file
// reading uses, not those the protocol sets with commands of its own ("hard" and "easy" for
// ponder, "memory" for the table sizes, "cores"), not resign_depth, which nothing reads, and
// not the settings only UCI reads.
bool isUserSetting(const Setting& setting);
