// Module util: reading positions from FEN, the consistency check, and startsWith.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "board/position.h"

// A set-up the caller refuses as well, given its layers and side to move.
using SetUpRefusal = bool (*)(const Layers& layers, int mover);

// Replaces the position by the FEN text, and the game's castlings by those its castling field
// gives: in the chess960 mode read as Shredder-FEN or X-FEN, otherwise the orthodox ones.
// Returns false and leaves the position untouched when the text cannot be represented
// (placement not exactly 64 squares, bad side or en-passant field, not one king a side,
// more pieces than a game can have; in the chess960 mode a castling field that names no rook
// on its king's first rank, two rooks on one side of a king or other characters) or the
// refusal refuses it; the caller answers for it.
bool setBoardFromFEN(Position& pos, std::string_view fen, SetUpRefusal refused = nullptr);
// The position as FEN with its six fields. Castling as KQkq; in the chess960 mode a rook that
// is not the outermost on its side is named by its file (X-FEN), every rook so when the field
// was read so (Shredder-FEN).
std::string positionToFen(const Position& pos);
bool checkConsistency(const Position& pos);  // prints the first "DATA CORRUPTION DETECTED: " line; false then
bool startsWith(std::string_view literal, std::string_view line);  // byte-exact prefix test
// Numbers as the engine reads them everywhere: leading blanks, an optional sign, digits up to
// the first other character; 0 when there are none (clamped to the int range, never undefined).
int readLenientInt(std::string_view text);
double readLenientDouble(std::string_view text);   // as atof reads a decimal number; 0 if none
std::vector<std::string_view> splitWords(std::string_view line);  // runs of non-white-space characters
