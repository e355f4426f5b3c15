// Process-wide front-end state and the settings of the configuration file.
#pragma once

#include <atomic>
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
extern bool xboardMode;                 // an "xboard" line has been seen
extern std::atomic<bool> icsMode;       // atomic: the background search reads it
extern bool forceMode;                  // the engine plays neither colour
extern bool playing;                    // the engine has a colour in this game
extern bool analyzeMode;                // analysis from "analyze" until "exit"
extern int engineColor;                 // colour the engine plays
extern int opponentColor;               // the other colour
extern std::atomic<bool> postThinking;  // atomic: "post" may arrive during analysis
extern bool ponderEnabled;              // think on the opponent's time
extern bool resigned;                   // the search resigned this game
extern bool ignoreNextUndo;             // the next "undo" is refused
extern double lastEngineMoveTime;       // wall-clock seconds of the engine's last move
extern bool initPending;                // the tables, book and clocks are not set up yet
