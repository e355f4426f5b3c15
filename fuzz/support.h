// What every fuzz target shares: the engine's tables, a private working directory, silent output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/position.h"
#include "eval/pawns.h"
#include "notation/notation.h"

// Once per process: standard output to /dev/null, a fresh temporary working directory (the
// engine reads and writes its files there), the attack and key tables and the evaluation tables.
void initFuzzEngine();
PawnTable& fuzzPawnTable();  // a small pawn hash table shared by the inputs; its contents never matter
std::string_view asText(const std::uint8_t* data, std::size_t size);
std::vector<std::string_view> splitLines(std::string_view text);   // at each '\n'
void writeWorkFile(const char* name, std::string_view contents);   // in the working directory
// Aborts (a finding) unless the board's layers, mailbox and key agree (the consistency check
// without its castling and en-passant tests, which a flawed set-up may fail and keep).
void requireSoundPosition(const Position& pos);
// Aborts unless every legal move reads back from its text in that notation as the same move (in
// positions where the side to move cannot take the enemy king).
void requireLegalMovesReadBack(Position& pos, CastlingNotation notation = CastlingNotation::KING_STEP);
