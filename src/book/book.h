// The opening book: "book.bin" loaded once, and the weighted random choice of a book move.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/move.h"
#include "board/position.h"

// One stored move of a position and its weight.
struct BookMove {
    std::uint32_t move;
    std::uint32_t weight;
};

// A position of the book: its key and its moves, bookMoves[first] onwards, in file order.
// Kept this small so that a loaded book takes little more memory than its file.
struct BookEntry {
    std::uint64_t key;
    std::uint32_t first;
    std::uint32_t count;
};

struct Book {
    std::vector<BookEntry> entries;   // sorted by key after loading
    std::vector<BookMove> bookMoves;  // the moves of every entry, each entry's together
    bool bookEnabled = true;          // cleared when the book file cannot be opened or is too large
};

inline const std::string bookFileName = "book.bin";  // the book in the working directory

// Reads the book file at path (the caller decides where the book is); its warnings call it by
// name: book.bin wherever the usual book lies, or the file an interface named.
void loadBook(Book& book, const std::string& path, const std::string& name = bookFileName);
Move probeBook(const Book& book, Position& pos);  // a legal book move for the position, or 0
