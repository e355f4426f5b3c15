// An engine's records for each test, positions set from FEN, and mirrored positions.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>

#include "board/fen.h"
#include "eval/eval.h"
#include "eval/pawns.h"
#include "movegen/attacks.h"
#include "support/engine_records.h"

class EngineTables : public EngineRecords {
protected:
    void setFen(const std::string& fen) { ASSERT_TRUE(setBoardFromFEN(pos, fen)) << fen; }
    int staticEval() { return evaluate(pos, ctx.pawns, -99999, 99999, ALL_ONES, ALL_ONES); }
};

inline char swapCase(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isupper(u) ? char(std::tolower(u)) : std::islower(u) ? char(std::toupper(u)) : c;
}

// The same position seen from the other side: ranks reversed, colours and side to move exchanged.
inline std::string mirrorFen(const std::string& fen) {
    std::istringstream in(fen);
    std::string placement, side, castle, ep, counters;
    in >> placement >> side >> castle >> ep;
    std::getline(in, counters);
    std::string mirrored, rank;
    for (char c : placement + "/") {
        if (c != '/') {
            rank += swapCase(c);
            continue;
        }
        mirrored = mirrored.empty() ? rank : rank + "/" + mirrored;
        rank.clear();
    }
    std::string rights;
    for (char c : std::string("KQkq"))
        if (castle.find(swapCase(c)) != std::string::npos) rights += c;
    if (ep.size() == 2) ep[1] = char('1' + ('8' - ep[1]));
    return mirrored + (side == "w" ? " b " : " w ") + (rights.empty() ? "-" : rights) + " " + ep + counters;
}
