// The opening book: "book.bin" loaded once, and the weighted random choice of a book move.
#pragma once

#include <cstdint>
#include <vector>

#include "board/move.h"
#include "board/position.h"

struct BookEntry {
    std::uint64_t key;
    std::vector<std::uint32_t> moves;
    std::vector<std::uint32_t> weights;
};

struct Book {
    std::vector<BookEntry> entries;   // sorted by key after loading
    bool bookEnabled = true;          // cleared when "book.bin" cannot be opened
};

void loadBook(Book& book);                      // reads "book.bin" in the working directory
Move probeBook(const Book& book, Position& pos); // a legal book move for the position, or 0
