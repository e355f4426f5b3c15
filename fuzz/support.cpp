#include "support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "board/fen.h"
#include "board/position.h"
#include "board/random.h"
#include "eval/eval.h"
#include "eval/pawns.h"
#include "frontend/engine.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "notation/notation.h"

namespace {

int realStdout = -1;  // the standard output the process started with

}  // namespace

void initFuzzEngine() {
    realStdout = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull < 0 || dup2(devNull, STDOUT_FILENO) < 0) std::abort();
    close(devNull);
    const char* temporary = std::getenv("TMPDIR");
    std::string directory = std::string(temporary && *temporary ? temporary : "/tmp") + "/quillmoor-fuzz-XXXXXX";
    if (!mkdtemp(directory.data()) || chdir(directory.c_str()) != 0) std::abort();
    buildProcessTables();
}

PawnTable& fuzzPawnTable() {
    static PawnTable& pawns = *[] {
        auto* table = new PawnTable;
        allocatePawnHash(*table, 65536);
        return table;
    }();
    return pawns;
}

std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

void writeWorkFile(const char* name, std::string_view contents) {
    std::FILE* file = std::fopen(name, "wb");
    if (!file) std::abort();
    if (!contents.empty() && std::fwrite(contents.data(), 1, contents.size(), file) != contents.size()) std::abort();
    std::fclose(file);
}

namespace {

// The redundant parts of the board agree and the key is the position's own. Castling rights or
// an en-passant square without their pieces are not checked: a set-up may give them (it keeps
// its position and is reported), and the generators never act on them.
bool soundPosition(const Position& pos) {
    Bitboard white = 0, black = 0, seen = 0;
    for (int piece = 0; piece < 12; ++piece) {
        if (pos.board_desc[piece] & seen) return false;
        seen |= pos.board_desc[piece];
        (piece < 6 ? white : black) |= pos.board_desc[piece];
    }
    if (pos.board_desc[WHITE_OCCUPIED_idx] != white || pos.board_desc[BLACK_OCCUPIED_idx] != black ||
        pos.board_desc[All_idx] != (white | black))
        return false;
    for (int layout : {All90R_idx, All45R_idx, All45L_idx})
        if (pos.board_desc[layout] != toLayout(pos.board_desc[All_idx], layout)) return false;
    for (Square s = 0; s < 64; ++s)
        if (pos.mb[s] != pieceAt(pos, s)) return false;
    return pos.hash == computeHash(pos);
}

}  // namespace

void requireSoundPosition(const Position& pos) {
    if (soundPosition(pos)) return;
    // Once more with the engine's output shown, for its "DATA CORRUPTION DETECTED: " line.
    std::fflush(stdout);
    dup2(realStdout, STDOUT_FILENO);
    checkConsistency(pos);
    std::fprintf(stderr, "the position failed the consistency check\n");
    std::abort();
}

void requireLegalMovesReadBack(Position& pos, CastlingNotation notation) {
    // Where the side to move could take the king, no move is legal to name (parseMove gives 0).
    if (moverInCheck(pos)) return;
    MoveList legal;
    legalMoves(pos, legal);
    for (std::uint32_t i = 0; i < legal.count; ++i) {
        const std::string text = moveToString(legal.moves[i], pos, notation);
        if (moveBits(parseMove(pos, text, notation)) != moveBits(legal.moves[i])) {
            std::fprintf(stderr, "legal move %s does not read back as itself\n", text.c_str());
            std::abort();
        }
    }
}
