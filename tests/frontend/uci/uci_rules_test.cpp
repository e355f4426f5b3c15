// UCI's own rules, as a careless or hostile interface tries them: white space between words,
// the end of input, lines that are no UCI, searches without a legal move, several lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "frontend/session.h"
#include "frontend/uci/uci_driver.h"
#include "support/engine_process.h"

namespace {

// Black mates with d8h4 in the position these lines set up.
const std::string MATE_FEN = "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2";

TEST(UciRules, WordsMaySitApartByAnyWhiteSpace) {
    EngineProcess engine = startUciEngine();
    const std::string positions[] = {
        "position startpos  moves f2f3 e7e5 g2g4",
        "position\tstartpos\tmoves\tf2f3\te7e5\tg2g4",
        "  position   startpos moves f2f3  e7e5 g2g4  ",
        "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\tmoves f2f3 e7e5 g2g4",
        "position fen  rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR  w KQkq -\t0 1 moves f2f3 e7e5 g2g4",
        "position  fen  " + MATE_FEN + " ",
    };
    for (const std::string& position : positions) {
        SCOPED_TRACE(position);
        // the position before is one where d8h4 is no move at all
        expectLines(answers(engine, {"position startpos", position}), {});
        EXPECT_TRUE(fits("bestmove d8h4*", search(engine, {"go  depth\t2"}).back()));
    }
    // an option's name and value, however spaced, and the handshake then shows the value taken
    expectLines(answers(engine, {"setoption name Hash value 64 ", "setoption name MultiPV value  3",
                                 "setoption\tname Move  Overhead\tvalue 70", "setoption name  Clear   Hash "}),
                {});
    sendLine(engine, "uci");
    const std::vector<std::string> options = readUntil(engine, "uciok");
    const auto shows = [&options](const std::string& line) {
        return std::find(options.begin(), options.end(), line) != options.end();
    };
    EXPECT_TRUE(shows("option name Hash type spin default 64 min 1 max 98303")) << joinLines(options);
    EXPECT_TRUE(shows("option name MultiPV type spin default 3 min 1 max 256")) << joinLines(options);
    EXPECT_TRUE(shows("option name Move Overhead type spin default 70 min 0 max 5000")) << joinLines(options);
    EXPECT_EQ(finishEngine(engine), 0);
}

TEST(UciRules, AFirstLineUciChoosesTheProtocolWhateverWhiteSpaceIsAroundIt) {
    for (const char* first : {" uci", "uci ", "\tuci\t", "uci\r"}) {
        SCOPED_TRACE(first);
        const EngineRun run = runEngineFull(std::string(first) + "\nisready\nquit\n", makeWorkDir(SMALL_HASH));
        const std::vector<std::string> out = splitLines(run.out);
        EXPECT_NE(std::find(out.begin(), out.end(), "uciok"), out.end()) << run.out;
        EXPECT_EQ(out.back(), "readyok") << run.out;
    }
    const EngineRun other = runEngineFull("uci uci\nquit\n", makeWorkDir(SMALL_HASH));
    EXPECT_EQ(other.out.find("uciok"), std::string::npos) << other.out;
}

// A piped script: the input ends right after "go", and the move still comes before the process ends.
TEST(UciRules, TheEndOfInputAfterGoEndsTheSearchWithItsMove) {
    const struct {
        const char* go;
        const char* lastInfo;  // a line the search printed before its move
    } cases[] = {
        {"go depth 1", "info depth 1 *"},
        {"go depth 6", "info depth 6 *"},
        {"go nodes 5000", "info nodes 5000 *"},
        {"go movetime 200", "info nodes *"},
        {"go wtime 1000 btime 1000", "info nodes *"},
        // no "stop" or "ponderhit" can come: these end once an iteration is complete
        {"go infinite", "info nodes *"},
        {"go ponder wtime 60000 btime 60000", "info nodes *"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.go);
        const EngineRun run =
            runEngineFull(std::string("uci\nposition startpos moves e2e4\n") + c.go + "\n", makeWorkDir(SMALL_HASH));
        EXPECT_EQ(run.status, 0);
        const std::vector<std::string> out = splitLines(run.out);
        ASSERT_FALSE(out.empty());
        EXPECT_TRUE(fits("bestmove *", out.back())) << run.out;
        const auto printed = [&out](const std::string& pattern) {
            return std::any_of(out.begin(), out.end(), [&pattern](const std::string& line) { return fits(pattern, line); });
        };
        EXPECT_TRUE(printed(c.lastInfo)) << run.out;
        EXPECT_TRUE(printed("info depth * pv *")) << "the move was searched: " << run.out;
    }
}

// Reports that are no UCI reach the interface as info strings; the position is then set as given.
TEST(UciRules, ReportsThatAreNoUciComeAsInfoStrings) {
    EngineProcess engine = startUciEngine();
    const struct {
        std::string line;
        std::vector<std::string> expected;
    } cases[] = {
        {"position fen 4k3/8/8/8/8/8/8/4K3 w KQ - 0 1",
         {"info string DATA CORRUPTION DETECTED: W_K_CAS_BIT set when there is no rook to castle with.",
          "info string 4k3/8/8/8/8/8/8/4K3 w KQ - 0 1"}},
        {"position fen 4k3/8/8/8/8/8/8/4K3 b - e3 0 1",
         {"info string DATA CORRUPTION DETECTED: EN_PASS_SQUARE is set but no pawn to be captured.",
          "info string 4k3/8/8/8/8/8/8/4K3 b - e3 0 1"}},
        {std::string(std::size_t{1} << 21, 'x'),
         {"info string Error (line too long): ignored a line of more than 1048576 characters"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 60));
        expectLines(answers(engine, {c.line}), c.expected);
    }
    // the search's own lines keep no prefix afterwards
    EXPECT_TRUE(fits("info depth 1 score *", search(engine, {"position startpos", "go depth 1"}).front()));
    EXPECT_EQ(finishEngine(engine), 0);
}

// Without a legal move a search that waits for the interface still waits before its null move.
TEST(UciRules, NoLegalMoveWaitsForStopOrPonderhitWhereTheSearchWould) {
    const char* const mated = "position startpos moves f2f3 e7e5 g2g4 d8h4";
    const char* const stalemate = "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";
    const struct {
        const char* position;
        const char* go;
        const char* end;  // what ends the wait
        const char* info;
    } cases[] = {
        {mated, "go infinite", "stop", "info depth 0 score mate 0"},
        {stalemate, "go infinite", "stop", "info depth 0 score cp 0"},
        {mated, "go ponder wtime 1000 btime 1000", "ponderhit", "info depth 0 score mate 0"},
        {stalemate, "go ponder", "stop", "info depth 0 score cp 0"},
        {stalemate, "go infinite", "position startpos", "info depth 0 score cp 0"},  // the interface moved on
    };
    EngineProcess engine = startUciEngine();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.go) + " then " + c.end);
        expectLines(answers(engine, {c.position, c.go}), {c.info});
        const std::vector<std::string> waiting = readUntil(engine, "bestmove", true, milliseconds(300));
        EXPECT_TRUE(waiting.empty()) << joinLines(waiting);
        expectLines(answers(engine, {c.end}), {"bestmove 0000"});
    }
    // the end of input ends the wait too
    const EngineRun run = runEngineFull(std::string("uci\n") + stalemate + "\ngo infinite\n", makeWorkDir(SMALL_HASH));
    EXPECT_EQ(splitLines(run.out).back(), "bestmove 0000") << run.out;
    EXPECT_EQ(finishEngine(engine), 0);
}

// A score for comparing lines: a mate in n counts for more the sooner it comes, a mate against as less.
int comparable(const std::smatch& found) {
    const int value = std::stoi(found[4]);
    if (found[3] == "cp") return value;
    return value > 0 ? 1000000 - value : -1000000 - value;
}

// Several lines come best first in each iteration, and the move played is line 1's.
TEST(UciRules, SeveralLinesComeBestFirstAndTheFirstIsPlayed) {
    EngineProcess engine = startUciEngine();
    const std::regex info(R"(info depth (\d+) multipv (\d+) score (cp|mate) (-?\d+) .* pv (\S+).*)");
    for (const char* position : {"position startpos", "position startpos moves e2e4 c7c5 g1f3",
                                 "position fen r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4"}) {
        SCOPED_TRACE(position);
        const std::vector<std::string> lines =
            search(engine, {"ucinewgame", "setoption name MultiPV value 4", position, "go depth 9"});
        int depth = 0, line = 0, previous = 0;
        std::string firstMove;
        for (const std::string& text : lines) {
            std::smatch found;
            if (!std::regex_match(text, found, info)) continue;
            const int d = std::stoi(found[1]), k = std::stoi(found[2]), score = comparable(found);
            if (d != depth) {
                depth = d;
                line = 0;
            }
            EXPECT_EQ(k, ++line) << text;
            if (k == 1) firstMove = found[5];
            if (k > 1) {
                EXPECT_LE(score, previous) << "line " << k << " of depth " << d << ": " << joinLines(lines);
            }
            previous = score;
        }
        EXPECT_EQ(depth, 9) << joinLines(lines);
        EXPECT_EQ(line, 4) << joinLines(lines);
        EXPECT_EQ(lines.back().substr(0, lines.back().find(" ponder")), "bestmove " + firstMove) << joinLines(lines);
    }
    EXPECT_EQ(finishEngine(engine), 0);
}

}  // namespace
