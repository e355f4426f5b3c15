// Internal invariants: a failed one reports the expression, the module and the line, and stops.
#pragma once

[[noreturn]] void assertionFailed(const char* expression, const char* module, int line);
// A table of the size a setting asks for that the machine cannot give: the assertion's report,
// then the table, the megabytes and the setting; ends with status 1, since no invariant broke.
[[noreturn]] void tableAllocationFailed(const char* expression, const char* module, int line, const char* table,
                                        const char* setting, long long megabytes);

inline void engineAssert(bool holds, const char* expression, const char* module, int line) {
    if (!holds) assertionFailed(expression, module, line);
}
