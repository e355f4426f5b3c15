// Writing "book.bin" from a text book.
#pragma once

#include <string>

void createBook(const std::string& textBookName);
