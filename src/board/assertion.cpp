#include "board/assertion.h"

#include <cstdio>
#include <cstdlib>

void assertionFailed(const char* expression, const char* module, int line) {
    std::fflush(stdout);
    std::fprintf(stderr, "quillmoor: %s:%d: Assertion `%s' failed.\n", module, line, expression);
    std::fflush(stderr);
    std::abort();
}
