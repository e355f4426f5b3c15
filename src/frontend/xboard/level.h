// xboard's "level" line: the time control it gives both clocks.
#pragma once

#include <string_view>

#include "search/clock.h"

// The control a whole "level" line gives. A negative count of moves reads as 0; the increment
// keeps its fraction.
TimeControl parseLevel(std::string_view line);
