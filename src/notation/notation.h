// Module move: coordinate notation in both directions.
#pragma once

#include <string>
#include <string_view>

#include "board/move.h"
#include "board/position.h"

// How castling is written and read: as the king's step to its castled square (e1g1, orthodox
// chess), or in a Chess960 game as O-O and O-O-O (xboard) or as the king taking its own rook
// (e1h1, UCI).
enum class CastlingNotation { KING_STEP, CASTLE_SIGNS, KING_TAKES_ROOK };

std::string moveToString(Move m);      // "e2e4", "e7e8q"; "null" for 0 and 0xFFFFFFFF; castling as the king's step
// The same with castling in the notation given; game is any position of the game, whose
// castlings name the rook.
std::string moveToString(Move m, const Position& game, CastlingNotation notation);
Move parseMove(Position& pos, std::string_view text); // the legal move of the side to move the text names, or 0
// The same in the notation given. Either Chess960 notation reads every castling text: O-O and
// O-O-O (or with zeros), the king taking its own rook, and the king's step to its castled square
// where no other move is written so.
Move parseMove(Position& pos, std::string_view text, CastlingNotation notation);
