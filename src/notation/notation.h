// Module move: coordinate notation in both directions.
#pragma once

#include <string>
#include <string_view>

#include "board/move.h"
#include "board/position.h"

std::string moveToString(Move m);      // "e2e4", "e7e8q"; "null" for 0 and 0xFFFFFFFF
Move parseMove(Position& pos, std::string_view text); // the legal move of the side to move the text names, or 0
