// The protocol commands of the xboard/WinBoard interface.
#pragma once

#include "frontend/input.h"
#include "frontend/xboard/session.h"

// A new game as "new" starts it: the engine's new game, and the engine plays no colour, has not
// resigned and holds no clock readings.
void startNewGame(Xboard& xb);
void startAnalysis(Xboard& xb);        // the background search on the game's position, as analysis

void handleXboard(Xboard& xb, const CommandLine& command);
void handleProtover(Xboard& xb, const CommandLine& command);
void handleIcs(Xboard& xb, const CommandLine& command);
void handleNew(Xboard& xb, const CommandLine& command);
void handleVariant(Xboard& xb, const CommandLine& command);
void handleQuit(Xboard& xb, const CommandLine& command);
void handleForce(Xboard& xb, const CommandLine& command);
void handleGo(Xboard& xb, const CommandLine& command);
void handleLevel(Xboard& xb, const CommandLine& command);
void handleTime(Xboard& xb, const CommandLine& command);
void handleOtim(Xboard& xb, const CommandLine& command);
void handleSt(Xboard& xb, const CommandLine& command);
void handleUsermove(Xboard& xb, const CommandLine& command);
void handlePing(Xboard& xb, const CommandLine& command);
void handleSetboard(Xboard& xb, const CommandLine& command);
void handleUndo(Xboard& xb, const CommandLine& command);
void handleRemove(Xboard& xb, const CommandLine& command);
void handlePost(Xboard& xb, const CommandLine& command);
void handleNopost(Xboard& xb, const CommandLine& command);
void handleEasy(Xboard& xb, const CommandLine& command);
void handleHard(Xboard& xb, const CommandLine& command);
void handleCreatebook(Xboard& xb, const CommandLine& command);
void handleRating(Xboard& xb, const CommandLine& command);
void handleAnalyze(Xboard& xb, const CommandLine& command);
void handleExit(Xboard& xb, const CommandLine& command);
// With gui_options on: a user setting, the tables within N megabytes, the search threads (where
// the settings have them); a refused value is answered on one line and changes nothing.
void handleOption(Xboard& xb, const CommandLine& command);
void handleMemory(Xboard& xb, const CommandLine& command);
void handleCores(Xboard& xb, const CommandLine& command);
