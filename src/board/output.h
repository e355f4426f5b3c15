// Standard output as whole lines: each line is written and flushed at once, under one lock,
// so the lines of the command loop and of the background search never mix.
#pragma once

#include <string>
#include <string_view>

void printLine(std::string_view line);                  // line plus newline, flushed
void printfLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Every line printed from now on starts with this text (none when empty).
void setLinePrefix(std::string_view prefix);
std::string formatDouble(double value);                  // six significant digits, as "%g"
