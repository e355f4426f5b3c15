/*
 * Writes failure reports to stderr; a broken invariant then aborts, while a table that cannot be
 * allocated exits with status 1.
 */
#include "board/assertion.h"

#include <cstdio>
#include <cstdlib>

void assertionReported(const char* expression, const char* module, int line) {
    // Flushed first because abort need not write out buffered output, and so that earlier output
    // precedes the report.
    std::fflush(stdout);
    std::fprintf(stderr, "quillmoor: %s:%d: Assertion `%s' failed.\n", module, line, expression);
    std::fflush(stderr);
}

void assertionFailed(const char* expression, const char* module, int line) {
    assertionReported(expression, module, line);
    std::abort();
}

void tableAllocationFailed(const char* expression, const char* module, int line, const char* table,
                           const char* setting, long long megabytes) {
    std::fflush(stdout);
    std::fprintf(stderr, "quillmoor: %s:%d: Assertion `%s' failed.\n", module, line, expression);
    std::fprintf(stderr, "Error: cannot allocate %lldMB for the %s (%s = %lld).\n", megabytes, table, setting,
                 megabytes);
    std::fflush(stderr);
    std::exit(1);
}
