// Module util: reading positions from FEN, the consistency check, and startsWith.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "board/position.h"

// A set-up the caller refuses as well, given its layers and side to move.
using SetUpRefusal = bool (*)(const Layers& layers, int mover);

// Replaces the position by the FEN text.
// Returns false and leaves the position untouched when the text cannot be represented
// (placement not exactly 64 squares, bad side or en-passant field, not one king a side,
// more pieces than a game can have) or the refusal refuses it; the caller answers for it.
bool setBoardFromFEN(Position& pos, std::string_view fen, SetUpRefusal refused = nullptr);
bool checkConsistency(const Position& pos);  // prints the first "DATA CORRUPTION DETECTED: " line; false then
bool startsWith(std::string_view literal, std::string_view line);  // byte-exact prefix test
// Numbers as the engine reads them everywhere: leading blanks, an optional sign, digits up to
// the first other character; 0 when there are none (clamped to the int range, never undefined).
int readLenientInt(std::string_view text);
double readLenientDouble(std::string_view text);   // as atof reads a decimal number; 0 if none
std::vector<std::string_view> splitWords(std::string_view line);  // runs of non-white-space characters
