// The protocol commands of the xboard/WinBoard interface, the new game and the initialisation.
#pragma once

#include "frontend/input.h"
#include "frontend/state.h"

// The process-wide tables (attack tables and keys, evaluation tables), built at the first call.
void initProcessTables();
// The engine's transposition table, book and pawn table, after the process-wide tables.
void engineInit(Engine& engine);
// engineInit once, then a new game and the two clocks of 5 seconds per move.
void initialiseEngine(Engine& engine);
void newGame(Engine& engine);              // the starting position, cleared tables, the last "level" re-applied
void createDefaultClocks(Engine& engine);  // both clocks at 5 seconds per move
// The position on the board was just set up: a game starts from it, and the history of games
// before the one just ended is forgotten.
void markGameStart(Engine& engine);
// unmakeMove, keeping the restored position whole when it comes from before the set-up.
void takeBackMove(Engine& engine);
void startAnalysis(Engine& engine);        // the background search on the game's position, as analysis

void handleXboard(Engine& engine, const CommandLine& command);
void handleProtover(Engine& engine, const CommandLine& command);
void handleIcs(Engine& engine, const CommandLine& command);
void handleNew(Engine& engine, const CommandLine& command);
void handleVariant(Engine& engine, const CommandLine& command);
void handleQuit(Engine& engine, const CommandLine& command);
void handleForce(Engine& engine, const CommandLine& command);
void handleGo(Engine& engine, const CommandLine& command);
void handleLevel(Engine& engine, const CommandLine& command);
void handleTime(Engine& engine, const CommandLine& command);
void handleOtim(Engine& engine, const CommandLine& command);
void handleSt(Engine& engine, const CommandLine& command);
void handleUsermove(Engine& engine, const CommandLine& command);
void handlePing(Engine& engine, const CommandLine& command);
void handleSetboard(Engine& engine, const CommandLine& command);
void handleUndo(Engine& engine, const CommandLine& command);
void handleRemove(Engine& engine, const CommandLine& command);
void handlePost(Engine& engine, const CommandLine& command);
void handleNopost(Engine& engine, const CommandLine& command);
void handleEasy(Engine& engine, const CommandLine& command);
void handleHard(Engine& engine, const CommandLine& command);
void handleCreatebook(Engine& engine, const CommandLine& command);
void handleRating(Engine& engine, const CommandLine& command);
void handleAnalyze(Engine& engine, const CommandLine& command);
void handleExit(Engine& engine, const CommandLine& command);
// With gui_options on: a user setting, the tables within N megabytes, the search threads (where
// the settings have them); a refused value is answered on one line and changes nothing.
void handleOption(Engine& engine, const CommandLine& command);
void handleMemory(Engine& engine, const CommandLine& command);
void handleCores(Engine& engine, const CommandLine& command);
