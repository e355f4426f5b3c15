// Internal invariants: a failed one reports the expression, the module and the line, and stops.
#pragma once

[[noreturn]] void assertionFailed(const char* expression, const char* module, int line);

inline void engineAssert(bool holds, const char* expression, const char* module, int line) {
    if (!holds) assertionFailed(expression, module, line);
}
