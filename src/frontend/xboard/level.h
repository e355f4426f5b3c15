// xboard's "level" line: the time control it gives both clocks.
#pragma once

#include <string_view>

#include "search/clock.h"

// Replaces both clocks. A negative count of moves reads as 0; the increment keeps its fraction.
void parseLevel(Clocks& clocks, std::string_view line);
