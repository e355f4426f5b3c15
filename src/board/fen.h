// Module util: reading positions from FEN, the consistency check, and startsWith.
#pragma once

#include <string>
#include <string_view>

// Replaces the position by the FEN text and clears the front end's playing flag.
// Returns false and leaves the position untouched when the text cannot be represented
// (placement not exactly 64 squares, bad side or en-passant field, not one king a side,
// more pieces than a game can have); the caller answers for it.
bool setBoardFromFEN(std::string_view fen);
// The same, refusing also a position in which the side to move could take the other king: no
// game reaches one, and the search finds nothing to play there.
bool setPlayableBoardFromFEN(std::string_view fen);
bool checkConsistency();     // prints the first "DATA CORRUPTION DETECTED: " line; false then
bool startsWith(std::string_view literal, std::string_view line);  // byte-exact prefix test
// Numbers as the engine reads them everywhere: leading blanks, an optional sign, digits up to
// the first other character; 0 when there are none (clamped to the int range, never undefined).
int readLenientInt(std::string_view text);
double readLenientDouble(std::string_view text);   // as atof reads a decimal number; 0 if none
