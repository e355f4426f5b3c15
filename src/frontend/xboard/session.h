// The xboard session: the engine, and what the protocol's commands set beside it (the colours,
// the modes, the switches, the resignation count).
#pragma once

#include <atomic>
#include <optional>

#include "frontend/engine.h"
#include "frontend/input.h"
#include "search/report.h"

struct Xboard {
    explicit Xboard(Engine& owner) : engine(owner), ponderEnabled(owner.settings[PONDER] != 0) {}
    Xboard(const Xboard&) = delete;
    Xboard& operator=(const Xboard&) = delete;

    Engine& engine;
    bool xboardMode = false;            // an "xboard" line has been seen
    bool forceMode = false;             // the engine plays neither colour
    bool playing = false;               // the engine has a colour in this game
    bool analyzeMode = false;           // analysis from "analyze" until "exit"
    int engineColor = 0;                // colour the engine plays
    int opponentColor = 0;              // the other colour
    bool ponderEnabled;                 // think on the opponent's time
    bool resigned = false;              // the search resigned this game
    bool ignoreNextUndo = false;        // the next "undo" is refused
    double lastEngineMoveTime = -10.0;  // wall-clock seconds of the engine's last move
    int lowScoreCount = 0;              // consecutive final scores below the resign threshold
    // "post" and "ics": flipped by lines that arrive while a search runs.
    std::atomic<bool> postThinking{false};
    std::atomic<bool> icsMode{false};
    // A line that arrived while the engine thought its own move ended that search: no move is played.
    std::atomic<bool> moveAbandoned{false};
    // The engine has replied to the opponent's move and ponders until the next line.
    bool ponderDue = false;
    // What the running background search (pondering or analysis) reports to.
    SearchReporter backgroundLines;
    // What the command loop makes of a line that arrives while the engine thinks its own move or
    // counts perft paths (see watchInput); none: the line just waits.
    LineWatcher whileThinking, whileCounting;
    // "time" and "otim" that arrive while the engine has no colour (before the first "go" or
    // move of a game) go to the clocks of the colour it had last; as they are its own and its
    // opponent's readings, they are held and set again on the right clocks once the colours
    // are known.
    std::optional<double> heldOwnTime, heldOpponentTime;
};
