// Internal invariants: a failed one reports the expression, the module and the line, and stops;
// and the memory of the engine's large tables.
#pragma once

#include <cstddef>

[[noreturn]] void assertionFailed(const char* expression, const char* module, int line);
// The same report where play can go on: the caller has a safe answer to give.
void assertionReported(const char* expression, const char* module, int line);
// A table of the size a setting asks for that the machine cannot give: the assertion's report,
// then the table, the megabytes and the setting; ends with status 1, since no invariant broke.
[[noreturn]] void tableAllocationFailed(const char* expression, const char* module, int line, const char* table,
                                        const char* setting, long long megabytes);

inline void engineAssert(bool holds, const char* expression, const char* module, int line) {
    if (!holds) assertionFailed(expression, module, line);
}

// The large tables start on huge pages of this size, offered to the kernel, where it grants them.
constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;
constexpr std::size_t wholeHugePages(std::size_t bytes) { return (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE; }
