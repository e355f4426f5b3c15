// The configuration file "Quillmoor.cfg", read once at start-up before anything is initialised.
#pragma once

// Largest sizes whose entry counts still fit the tables' 32-bit counters.
constexpr int MAX_HASH_SIZE = 98303;       // megabytes of 24-byte transposition entries
constexpr int MAX_PAWN_HASH_SIZE = 65535;  // megabytes of 65536 pawn entries each

// Applies every setting the file names, printing its message; a missing file keeps the defaults
// with one warning. A malformed line, a refused size or an unknown key (unless allowed earlier
// in the file) is written to standard error and ends the process with status 1.
void readConfig();
