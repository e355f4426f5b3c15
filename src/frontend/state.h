// Process-wide front-end state and the settings of the configuration file.
#pragma once

#include <cstdint>
#include <string>

// Settings, named by their configuration keys, with their defaults.
extern int hash_size;                   // megabytes of transposition table
extern std::uint32_t pawn_hash_entries; // pawn hash entries (megabytes x 65536)
extern int resign_threshold;            // stored as -|value|
extern bool use_tabs_in_post;
extern int resign_depth;                // stored and reported only
extern int resign_count;
extern int R_null_move;
extern bool delay_init;
extern int out_of_book_moves;
extern int fail_low_threshold;
extern int easy_move_delta;

// Front-end state.
extern const std::string engineName;
extern const std::string featureString;
extern const std::string configFileName;
extern std::string lastLevelCommand;    // last whole "level " line, re-applied by new games
extern bool xboardMode;
extern bool icsMode;
extern bool forceMode;
extern bool playing;
extern bool analyzeMode;
extern int engineColor;
extern int opponentColor;
extern bool postThinking;
extern bool ponderEnabled;
extern bool resigned;
extern bool ignoreNextUndo;
extern double lastEngineMoveTime;
extern bool initPending;
