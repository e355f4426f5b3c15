// The configuration file "Quillmoor.cfg", read once at start-up before anything is initialised:
// the working directory's, else the user's own (frontend/files.h).
#pragma once

#include <string>

#include "frontend/settings.h"

inline const std::string configFileName = "Quillmoor.cfg";  // its name in either place

// Applies every setting the file names, printing its message; a missing file keeps the defaults
// with one warning. A malformed line, a refused size or an unknown key (unless allowed earlier
// in the file) is written to standard error and ends the process with status 1.
void readConfig(Settings& settings);
