// Writing "book.bin" from a text book.
#pragma once

#include <string>

#include "board/position.h"

// Writes the records of the text book's positions, each set up on pos in turn; true when at
// least one position was set up.
bool createBook(Position& pos, const std::string& textBookName);
