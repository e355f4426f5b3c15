// Developer tool: replays the book's variations (one line each: a weight, then moves in
// coordinate notation from the initial position) with the engine's own move reader and
// writes the text book that "createbook " reads. A position reached by several variations or
// move orders is written once, with the weights of its moves added up.
//
//   bookgen book/lines.txt book/quillmoor-book.txt
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/position.h"
#include "movegen/attacks.h"
#include "notation/notation.h"

namespace {

struct WeightedMove {
    std::string text;
    long weight;
};

struct BookPosition {
    std::string fen;   // placement, side, castling, en passant
    int ply;           // plies from the initial position where it was first reached
    std::vector<WeightedMove> moves;
};

// The position as the text book writes it: its FEN without the two counters. The en-passant
// field names the square after every two-square push, as the board's key counts it.
std::string positionFen(const Position& pos) {
    const std::string fen = positionToFen(pos);
    const std::size_t fullmoves = fen.rfind(' ');
    return fen.substr(0, fen.rfind(' ', fullmoves - 1));
}

[[noreturn]] void fail(const std::string& message) {
    std::cerr << "bookgen: " << message << '\n';
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: bookgen LINES_FILE TEXT_BOOK\n";
        return 2;
    }
    std::ifstream lines(argv[1]);
    if (!lines) fail(std::string("cannot read ") + argv[1]);
    initTables();
    Position pos;
    setInitialPosition(pos);

    std::vector<BookPosition> positions;
    std::unordered_map<std::uint64_t, std::size_t> byKey;
    std::string line;
    int variations = 0, deepest = 0;
    for (int lineNumber = 1; std::getline(lines, line); ++lineNumber) {
        line = line.substr(0, line.find('#'));
        std::istringstream tokens(line);
        long weight;
        if (!(tokens >> weight)) {
            if (line.find_first_not_of(" \t\r") != std::string::npos)
                fail("line " + std::to_string(lineNumber) + ": no weight");
            continue;
        }
        if (weight <= 0) fail("line " + std::to_string(lineNumber) + ": weight must be positive");
        ++variations;
        int ply = 0;
        for (std::string text; tokens >> text; ++ply) {
            const Move move = parseMove(pos, text);
            if (move == NO_MOVE || moveToString(move) != text)
                fail("line " + std::to_string(lineNumber) + " ply " + std::to_string(ply + 1) +
                     ": not a legal move: " + text);
            auto [slot, added] = byKey.try_emplace(pos.hash, positions.size());
            if (added) positions.push_back({positionFen(pos), ply, {}});
            BookPosition& position = positions[slot->second];
            if (position.fen != positionFen(pos))
                fail("two positions share the key of " + position.fen + " and " + positionFen(pos));
            auto known = std::find_if(position.moves.begin(), position.moves.end(),
                                      [&](const WeightedMove& m) { return m.text == text; });
            if (known == position.moves.end()) position.moves.push_back({text, weight});
            else known->weight += weight;
            makeMove(pos, move);
        }
        if (ply == 0) fail("line " + std::to_string(lineNumber) + ": no moves");
        deepest = std::max(deepest, ply);
        for (int i = 0; i < ply; ++i) unmakeMove(pos);
    }

    std::ofstream out(argv[2], std::ios::binary);
    if (!out) fail(std::string("cannot write ") + argv[2]);
    std::vector<int> byPly(deepest + 1);
    for (BookPosition& position : positions) {
        std::stable_sort(position.moves.begin(), position.moves.end(),
                         [](const WeightedMove& a, const WeightedMove& b) { return a.weight > b.weight; });
        out << position.fen << '\n';
        for (std::size_t i = 0; i < position.moves.size(); ++i)
            out << (i ? " " : "") << position.moves[i].text << '{' << position.moves[i].weight << '}';
        out << '\n';
        ++byPly[position.ply];
    }
    out << "#END#\n";
    if (!out.flush()) fail(std::string("cannot write ") + argv[2]);

    std::cout << variations << " variations, " << positions.size() << " positions, longest variation "
              << deepest << " plies\npositions by ply:";
    for (int ply = 0; ply <= deepest; ++ply) std::cout << ' ' << byPly[ply];
    std::cout << '\n';
    return 0;
}
