// Module ttable: the entries of the transposition table read and written whole, by slot. Only
// the search itself does so (the root of a search kept to some of its moves, the lines of a
// search that shows several); everyone else stores and probes by key.
#pragma once

#include <cstdint>

#include "search/ttable.h"

// The fields of the entry in that slot, its key recovered.
TTRecord ttRead(const TranspositionTable& tt, std::uint32_t slot);
// Sets every field of the entry in that slot; the record's key is one of that slot's, or 0.
void ttWrite(TranspositionTable& tt, std::uint32_t slot, const TTRecord& record);
