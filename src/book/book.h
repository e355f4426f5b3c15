// The opening book: "book.bin" loaded once, and the weighted random choice of a book move.
#pragma once

#include <cstdint>
#include <vector>

#include "movegen/move.h"

struct BookEntry {
    std::uint64_t key;
    std::vector<std::uint32_t> moves;
    std::vector<std::uint32_t> weights;
};

extern std::vector<BookEntry> book;   // sorted by key after loading
extern bool bookEnabled;              // cleared when "book.bin" cannot be opened

void loadBook();                      // reads "book.bin" in the working directory
Move probeBook();                     // a legal book move for the current position, or 0
