// The protocol commands of the xboard/WinBoard interface, the new game and the initialisation.
#pragma once

#include "frontend/commands.h"

void engineInit();           // attack tables and keys, transposition table, book, evaluation tables
// engineInit once, then a new game and the two clocks of 5 seconds per move.
void initialiseEngine();
void newGame();              // the starting position, cleared tables, the last "level" re-applied
void createDefaultClocks();  // both clocks at 5 seconds per move
void markGameStart();        // the position on the board was just set up: a game starts from it, and
                             // the history of games before the one just ended is forgotten
// unmakeMove, keeping the restored position whole when it comes from before the set-up.
void takeBackMove();

void handleXboard(const CommandLine& command);
void handleProtover(const CommandLine& command);
void handleIcs(const CommandLine& command);
void handleNew(const CommandLine& command);
void handleVariant(const CommandLine& command);
void handleQuit(const CommandLine& command);
void handleForce(const CommandLine& command);
void handleGo(const CommandLine& command);
void handleLevel(const CommandLine& command);
void handleTime(const CommandLine& command);
void handleOtim(const CommandLine& command);
void handleSt(const CommandLine& command);
void handleUsermove(const CommandLine& command);
void handlePing(const CommandLine& command);
void handleSetboard(const CommandLine& command);
void handleUndo(const CommandLine& command);
void handleRemove(const CommandLine& command);
void handlePost(const CommandLine& command);
void handleNopost(const CommandLine& command);
void handleEasy(const CommandLine& command);
void handleHard(const CommandLine& command);
void handleCreatebook(const CommandLine& command);
void handleRating(const CommandLine& command);
void handleAnalyze(const CommandLine& command);
void handleExit(const CommandLine& command);
