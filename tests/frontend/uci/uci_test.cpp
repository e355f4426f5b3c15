// The engine driven as a UCI interface drives it: the real binary through its stdin and stdout.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "frontend/session.h"
#include "frontend/uci/uci_driver.h"
#include "support/engine_process.h"

namespace {

// Runs the engine as a child process, sends it UCI lines and compares what it prints, line by line
// or as patterns, with tables of expected answers. HANDSHAKE is the reply to "uci" under
// SMALL_HASH, and tests pick unchanged lines from it by index, so a new option in the middle
// shifts those indices. Within one test the cases usually share an engine: options, position and
// table carry over from case to case, which makes their order part of the test. Helpers lower down
// turn search output into first moves and lines per depth, and the timing tests measure from
// sending a command to reading its "bestmove".
const std::vector<std::string> HANDSHAKE = {
    "id name Quillmoor " QUILLMOOR_ENGINE_VERSION,
    "id author the Quillmoor developers",
    "option name Hash type spin default 16 min 1 max 98303",
    "option name Ponder type check default true",
    "option name OwnBook type check default true",
    "option name BookFile type string default book.bin",
    "option name Clear Hash type button",
    "option name Move Overhead type spin default 50 min 0 max 5000",
    "option name Threads type spin default 1 min 1 max 256",
    "option name MultiPV type spin default 1 min 1 max 256",
    "option name Strong Search type check default false",
    "option name UCI_LimitStrength type check default false",
    "option name UCI_Elo type spin default 2000 min 1400 max 2000",
    "option name UCI_Chess960 type check default false",
    "uciok",
};

// Black mates with d8h4 after these moves; "1r4k1/8/8/8/8/8/r7/7K w" is lost in one for White.
const std::string FOOLS_MATE = "position startpos moves f2f3 e7e5 g2g4";
// White's only move is h1g1, because the rook on a2 holds the second rank; b8b1 then mates along
// the first.
const std::string MATED_IN_ONE = "position fen 1r4k1/8/8/8/8/8/r7/7K w - - 0 1";

// Two runs, without and with a configuration, check the complete output: the start-up warnings
// come before the id lines, configuration first and book second.
TEST(Uci, HandshakeNamesTheEngineAndItsOptionsAndTellsTheStartUpWarningsAsInfoStrings) {
    const EngineRun run = runEngineFull("uci\nquit\n", makeWorkDir(""));
    std::vector<std::string> expected = {"info string " + NO_CONFIG, "info string " + NO_BOOK};
    for (const std::string& line : HANDSHAKE) expected.push_back(line);
    // The two warnings pushed first move the handshake down by two, so its Hash line, index 2 in
    // HANDSHAKE, sits at 4 here. Without a configuration the table starts at 256, not at the 16
    // that SMALL_HASH gives.
    expected[4] = "option name Hash type spin default 256 min 1 max 98303";
    expectLines(splitLines(run.out), expected);
    EXPECT_EQ(run.status, 0);

    const EngineRun configured = runEngineFull("uci\nquit\n", makeWorkDir(SMALL_HASH));
    std::vector<std::string> withConfig = {"info string " + SMALL_HASH_MESSAGE, "info string " + NO_BOOK};
    for (const std::string& line : HANDSHAKE) withConfig.push_back(line);
    expectLines(splitLines(configured.out), withConfig);
}

// The first line fixes the protocol for the whole run; a "uci" that comes second must not switch
// it.
TEST(Uci, OnlyAFirstLineUciChoosesTheProtocol) {
    const EngineRun xboard = runEngineFull("xboard\nuci\nisready\nquit\n", makeWorkDir(SMALL_HASH));
    // The whole output is compared, so this also shows that the later "uci" and "isready" print
    // nothing here, and that the warnings carry no "info string" prefix outside UCI.
    expectLines(splitLines(xboard.out), {SMALL_HASH_MESSAGE, NO_BOOK, ""});
    const EngineRun later = runEngineFull("ping 1\nuci\nquit\n", makeWorkDir(SMALL_HASH));
    // A missing "uciok" alone could also mean an engine that read nothing; "pong 1" shows that the
    // input was read and answered.
    EXPECT_EQ(later.out.find("uciok"), std::string::npos) << later.out;
    EXPECT_NE(later.out.find("pong 1"), std::string::npos) << later.out;
}

TEST(Uci, CommandsAndOptionsAnswerOrRefuseOnOneLine) {
    EngineProcess engine = startUciEngine();
    // The cases run in order on one engine. The first sets Hash 8, Move Overhead 100, Ponder false
    // and OwnBook false, and the later refusals and the closing "uci" quote these as defaults: the
    // default shown is the value in force, and a refused value leaves it as it was.
    const struct {
        std::vector<std::string> lines;
        std::vector<std::string> expected;
    } cases[] = {
        {{"debug on", "debug off", "ucinewgame", "setoption name Hash value 8", "setoption name clear hash",
          "setoption name Move Overhead value 100", "setoption name Ponder value false",
          "setoption name OwnBook value false", ""},
         {}},
        {{"hello world"}, {"info string unknown command: hello world"}},
        {{"setoption name Hash value 0"},
         {"info string refused: Hash cannot be 0 (type spin default 8 min 1 max 98303)"}},
        {{"setoption name Hash value 98304"},
         {"info string refused: Hash cannot be 98304 (type spin default 8 min 1 max 98303)"}},
        {{"setoption name Move Overhead value -1"},
         {"info string refused: Move Overhead cannot be -1 (type spin default 100 min 0 max 5000)"}},
        {{"setoption name Ponder value maybe"},
         {"info string refused: Ponder cannot be maybe (type check default false)"}},
        {{"setoption name Threads value 0"},
         {"info string refused: Threads cannot be 0 (type spin default 1 min 1 max 256)"}},
        {{"setoption name Contempt value 4"}, {"info string unknown option: Contempt"}},
        {{"setoption Hash 8"}, {"info string setoption needs a name: Hash 8"}},
        {{"setoption name BookFile value missing.bin"},
         {"info string WARNING: cannot open missing.bin. Running without a book."}},
        {{"position somewhere"}, {"info string position needs startpos or fen: somewhere"}},
        {{"uci"}, {HANDSHAKE[0], HANDSHAKE[1], "option name Hash type spin default 8 min 1 max 98303",
                   "option name Ponder type check default false", "option name OwnBook type check default false",
                   "option name BookFile type string default missing.bin", HANDSHAKE[6],
                   "option name Move Overhead type spin default 100 min 0 max 5000", HANDSHAKE[8], HANDSHAKE[9],
                   HANDSHAKE[10], HANDSHAKE[11], HANDSHAKE[12], HANDSHAKE[13], "uciok"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.front());
        // The "isready" that answers() adds marks where the replies end, so an empty expected list
        // proves that the lines were taken in silence, without waiting for a timeout.
        expectLines(answers(engine, c.lines), c.expected);
    }
    EXPECT_EQ(finishEngine(engine), 0);
}

// The handshake shows what the configuration file set; the overhead it sets is kept back from the clock.
TEST(Uci, TheConfigurationFileGivesTheOptionsTheirStartValues) {
    // own_book = 0 also keeps a book move from cutting the timed searches below short.
    const std::string config = "hash_size = 16\nponder = 0\nown_book = 0\nmove_overhead = 5000\n";
    EngineProcess engine = startEngine(makeWorkDir(config));
    sendLine(engine, "uci");
    // The messages follow the order of the lines in the configuration, and the missing book is
    // reported last, even though own_book is 0.
    expectLines(readUntil(engine, "uciok"),
                {"info string " + SMALL_HASH_MESSAGE, "info string pondering disabled.", "info string own book set to 0.",
                 "info string move overhead set to 5000ms.", "info string " + NO_BOOK, HANDSHAKE[0], HANDSHAKE[1],
                 HANDSHAKE[2], "option name Ponder type check default false",
                 "option name OwnBook type check default false", HANDSHAKE[5], HANDSHAKE[6],
                 "option name Move Overhead type spin default 5000 min 0 max 5000", HANDSHAKE[8], HANDSHAKE[9],
                 HANDSHAKE[10], HANDSHAKE[11], HANDSHAKE[12], HANDSHAKE[13], "uciok"});
    // 1.5 s for one move less 5 s of overhead leave no time beyond the first iteration
    for (const auto& [overhead, atLeast, below] : {std::tuple{"5000", 0, 100}, std::tuple{"0", 400, 1500}}) {
        SCOPED_TRACE(overhead);
        // The second round lowers the overhead to 0 on the same engine. The same clock must then
        // give at least 400 ms, which shows that it was the overhead, not the clock alone, that
        // ended the first search within 100 ms.
        sendLine(engine, std::string("setoption name Move Overhead value ") + overhead);
        const auto start = Stopwatch::now();
        // The lines are not needed, but the call returns only once "bestmove" has been read, so
        // the time taken covers the whole search.
        search(engine, {"position startpos", "go wtime 1500 btime 1500 movestogo 1"});
        EXPECT_GE(millisecondsSince(start), atLeast);
        EXPECT_LT(millisecondsSince(start), below);
    }
    EXPECT_EQ(finishEngine(engine), 0);
}

// A working directory with two books made by the engine's own "createbook": book.bin plays d2d4
// from the start, other.bin e2e4; short.bin is too short to hold its entry count.
std::string directoryWithBooks() {
    const std::string dir = makeWorkDir(SMALL_HASH);
    // e2e4 has to come first: its book is renamed away, and the d2d4 book made in the second round
    // keeps the name book.bin.
    for (const std::string move : {"e2e4", "d2d4"}) {
        writeFile(dir + "/book.txt", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n" + move + "{10}\n#END#\n");
        // "createbook" is sent in an xboard session, and its relative file name is found because
        // the engine runs in dir. No "quit" is needed, as the input ends after it.
        EXPECT_EQ(runEngineFull("xboard\ncreatebook book.txt\n", dir).status, 0);
        // Both rounds write to book.bin, so without this rename the second would take the place of
        // the first.
        if (move == "e2e4") std::filesystem::rename(dir + "/book.bin", dir + "/other.bin");
    }
    // One byte with the value 3, yet the warning expected for this file speaks of an entry count
    // of 0: a count that cannot be read whole must not be used in part.
    writeFile(dir + "/short.bin", "\x03");
    return dir;
}

// A book move skips the search, so the first lines after "go" tell whether the book was used and
// which one.
TEST(Uci, BookMovesFollowOwnBookAndBookFile) {
    EngineProcess engine = startEngine(directoryWithBooks());
    sendLine(engine, "uci");
    readUntil(engine, "uciok");
    // Each case builds on the one before. OwnBook stays false until the third case turns it on
    // again, and missing.bin must also drop other.bin, or that case would still play e2e4 from the
    // book.
    const struct {
        std::vector<std::string> lines;
        std::vector<std::string> expected;  // up to the search's first line
    } cases[] = {
        {{}, {"info string book move", "bestmove d2d4"}},
        {{"setoption name OwnBook value false"}, {"info depth 1 *"}},
        {{"setoption name OwnBook value true", "setoption name BookFile value other.bin"},
         {"info string book move", "bestmove e2e4"}},
        {{"setoption name BookFile value missing.bin"},
         {"info string WARNING: cannot open missing.bin. Running without a book.", "info depth 1 *"}},
        {{"setoption name BookFile value short.bin"},
         {"info string WARNING: short.bin does not match its entry count of 0. Using its 0 whole records.",
          "info depth 1 *"}},
        {{"setoption name BookFile value book.bin"}, {"info string book move", "bestmove d2d4"}},
    };
    for (const auto& c : cases) {
        // The first case sends no options, and back() on an empty vector is undefined, hence the
        // separate name for it.
        SCOPED_TRACE(c.lines.empty() ? "the start" : c.lines.back());
        sendLines(engine, c.lines);
        sendLines(engine, {"position startpos", "go depth 2"});
        std::vector<std::string> lines = readUntil(engine, "bestmove", true);
        // Only the beginning is compared, since the rest of a real search varies. An answer
        // shorter than expected is not cut, so its missing lines still fail the comparison.
        if (lines.size() > c.expected.size()) lines.resize(c.expected.size());
        expectLines(lines, c.expected);
    }
    EXPECT_EQ(finishEngine(engine), 0);
}

// The old table is kept until the new one exists: a size the machine cannot give changes nothing.
TEST(Uci, AHashTheMachineCannotGiveIsRefusedAndTheOldTableKept) {
    if (SANITIZED_ENGINE) GTEST_SKIP() << "address-space limits do not apply to a sanitized engine";
    // 512 << 20 is 536870912 bytes, or 512 MiB. A table of 4000 MB lies within the option's range
    // of 1 to 98303 but far above this limit, so the refusal comes from the allocation and not
    // from the range check.
    constexpr std::size_t MEMORY_LIMIT = std::size_t{512} << 20;
    EngineProcess engine = startEngine(makeWorkDir(SMALL_HASH), MEMORY_LIMIT);
    sendLine(engine, "uci");
    readUntil(engine, "uciok");
    expectLines(answers(engine, {"setoption name Hash value 4000"}),
                {"info string refused: Hash cannot be 4000 (not enough memory)"});
    sendLine(engine, "uci");
    // Index 2 is the Hash line because a repeated "uci" begins with the id lines, without the
    // start-up warnings. It must still show 16, the size before the refused one.
    EXPECT_EQ(readUntil(engine, "uciok")[2], HANDSHAKE[2]);
    // A search after the refusal shows that the table that was kept still works, beyond its size
    // being reported correctly.
    EXPECT_EQ(search(engine, {FOOLS_MATE, "go depth 3"}).back(), "bestmove d8h4");
    EXPECT_EQ(finishEngine(engine), 0);
}

// Each position holds a mate in one, so the move found tells which position the engine really has
// on its board.
TEST(Uci, PositionsFromTheStartAndFromAFenWithTheirMoves) {
    EngineProcess engine = startUciEngine();
    // In the refused fen and the illegal move cases the mate d8h4 exists only after g2g4. Finding
    // it shows that the bad input neither cleared the board nor undid the moves before e1e3.
    const struct {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::string> expectedBefore;  // the answers to the position lines
        std::string bestmove;
    } cases[] = {
        {"moves from the start", {FOOLS_MATE}, {}, "bestmove d8h4"},
        {"a fen", {"position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"}, {}, "bestmove a1a8"},
        {"a fen with moves", {"position fen 6k1/5ppp/8/8/8/8/8/R5K1 b - - 0 1 moves g8h8 a1a2 h8g8"}, {},
         "bestmove a2a8"},
        {"a refused fen keeps the previous position",
         {FOOLS_MATE, "position fen 8/8/8/8/8/8/8/8 w - - 0 1"},
         {"info string illegal position, the previous one is kept: 8/8/8/8/8/8/8/8 w - - 0 1"}, "bestmove d8h4"},
        {"a move list stops at its first illegal move",
         {"position startpos moves f2f3 e7e5 g2g4 e1e3 a2a3"},
         {"info string illegal move e1e3, the moves from it on are ignored"}, "bestmove d8h4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The position lines are answered before "go" is sent, so complaints about them cannot mix
        // with the output of the search.
        expectLines(answers(engine, c.lines), c.expectedBefore);
        const std::vector<std::string> lines = search(engine, {"go depth 3"});
        ASSERT_FALSE(lines.empty());
        // Compared as a prefix, because a " ponder" move may follow the best move.
        EXPECT_EQ(lines.back().substr(0, c.bestmove.size()), c.bestmove);
        // The space after the 1 keeps a longer mate such as "score mate 12" from matching.
        EXPECT_NE(lastInfoWith(lines, "depth").find("score mate 1 "), std::string::npos) << joinLines(lines);
    }
    EXPECT_EQ(finishEngine(engine), 0);
}

TEST(Uci, MateScoresCountMovesToTheMateSigned) {
    EngineProcess engine = startUciEngine();
    const std::vector<std::string> mating = search(engine, {FOOLS_MATE, "go depth 4"});
    // The pattern covers the whole line and has no star after d8h4, so the variation must end with
    // the mating move.
    EXPECT_TRUE(fits("info depth 4 score mate 1 nodes * pv d8h4", lastInfoWith(mating, "depth")))
        << joinLines(mating);
    const std::vector<std::string> mated = search(engine, {MATED_IN_ONE, "go depth 4"});
    EXPECT_TRUE(fits("info depth 4 score mate -1 nodes *", lastInfoWith(mated, "depth"))) << joinLines(mated);
    // The defence is forced and the mate follows at once, so both the move and the ponder move are
    // certain.
    EXPECT_EQ(mated.back(), "bestmove h1g1 ponder b8b1");
    // "go mate" ends by itself once the mate is found
    const std::vector<std::string> found =
        search(engine, {"position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go mate 1"});
    // The depth is left open, since "go mate 1" sets no depth and only the mate has to be
    // reported.
    EXPECT_TRUE(fits("info depth * score mate 1 *", lastInfoWith(found, "depth"))) << joinLines(found);
    EXPECT_EQ(found.back(), "bestmove a1a8");
    EXPECT_EQ(finishEngine(engine), 0);
}

// The first move of a line that holds " pv ", or of a "bestmove" line.
std::string firstMove(const std::string& line) {
    const std::size_t pv = line.find(" pv ");
    // 4 and 9 are the lengths of " pv " and "bestmove ". For "bestmove d8h4 ponder a2a3" the move
    // starts at 9 and the next space is at 13, which gives 4 characters. With no later space find
    // returns npos, and substr then stops at the end of the line; a line of neither kind gives an
    // empty string.
    const std::size_t at = pv != std::string::npos ? pv + 4 : line.rfind("bestmove ", 0) == 0 ? 9 : line.size();
    return line.substr(at, line.find(' ', at) - at);
}

// The mate d8h4 is found only where the root may play it; searches kept from it neither take
// the table's move at the root nor leave it a weaker score.
TEST(Uci, SearchmovesKeepsTheRootToTheMovesNamed) {
    EngineProcess engine = startUciEngine();
    // The order matters: the first case leaves the mate d8h4 in the table before the restricted
    // searches run, and the last one, free again, must still find it. "searchmoves d8e7 depth 3"
    // checks that a keyword ends the move list, and the doubled e5e4 that a repeated move draws no
    // complaint.
    const struct {
        const char* go;
        std::vector<std::string> infoStrings;
        std::vector<std::string> firstMoves;  // of every variation and of the move played
    } cases[] = {
        {"go depth 6", {}, {"d8h4"}},
        {"go depth 8 searchmoves d8e7 b8c6", {}, {"d8e7", "b8c6"}},
        {"go searchmoves d8e7 depth 3", {}, {"d8e7"}},
        {"go depth 3 searchmoves e5e4 e5e4 d8h5 xyz d8e7",
         {"info string searchmoves: d8h5 is no legal move here, ignored",
          "info string searchmoves: xyz is no legal move here, ignored"},
         {"e5e4", "d8e7"}},
        {"go depth 3 searchmoves e1e2",
         {"info string searchmoves: e1e2 is no legal move here, ignored",
          "info string searchmoves names no legal move: every move is searched"},
         {"d8h4"}},
        {"go depth 3", {}, {"d8h4"}},
    };
    // helper threads search the same root, kept to the same moves
    for (const std::string threads : {"1", "4"}) {
        // "ucinewgame" separates the two rounds; none is sent between the cases, because they are
        // meant to share what earlier searches stored.
        sendLines(engine, {"setoption name Threads value " + threads, "ucinewgame"});
        for (const auto& c : cases) {
            SCOPED_TRACE(threads + " threads, " + c.go);
            const std::vector<std::string> lines = search(engine, {FOOLS_MATE, c.go});
            std::vector<std::string> infoStrings;
            for (const std::string& line : lines) {
                if (line.rfind("info string", 0) == 0) infoStrings.push_back(line);
                // Other output, such as "info nodes" lines, names no variation to check and is
                // passed over.
                if (line.rfind("info depth", 0) != 0 && line.rfind("bestmove", 0) != 0) continue;
                // Each iteration is checked as well as the final move, so a forbidden root move is
                // caught even when a later depth replaces it.
                EXPECT_NE(std::find(c.firstMoves.begin(), c.firstMoves.end(), firstMove(line)), c.firstMoves.end())
                    << line;
            }
            // An exact comparison in order: the complaints follow the order in which the moves
            // were named, and a case with no expected strings must produce none.
            expectLines(infoStrings, c.infoStrings);
        }
    }
    EXPECT_EQ(finishEngine(engine), 0);
}

// The "info depth" lines of a search, by depth: the first moves of its lines in multipv order.
std::vector<std::vector<std::string>> linesByDepth(const std::vector<std::string>& lines) {
    std::vector<std::vector<std::string>> depths;
    const std::regex info(R"(info depth (\d+) multipv (\d+) score .* pv .*)");
    for (const std::string& line : lines) {
        std::smatch field;
        // Lines like "bestmove" or "info nodes" are skipped, but an "info depth" line that does
        // not fit the pattern is reported as a failure. EXPECT is used because ASSERT only works
        // in functions returning void.
        if (!std::regex_match(line, field, info)) {
            EXPECT_TRUE(line.rfind("info depth", 0) != 0) << "no multipv: " << line;
            continue;
        }
        const std::size_t depth = std::stoul(field[1]), number = std::stoul(field[2]);
        // Depth d is kept at index d - 1. A depth that printed nothing stays as an empty entry: if
        // depth 3 came first, entries 0 and 1 would be empty.
        if (depths.size() < depth) depths.resize(depth);
        // The number must be one more than the lines already held for this depth, so a line that
        // is skipped, repeated or out of order fails here.
        EXPECT_EQ(number, depths[depth - 1].size() + 1) << line;
        depths[depth - 1].push_back(firstMove(line));
    }
    return depths;
}

TEST(Uci, MultiPVShowsTheBestLinesEachIterationWithDifferentFirstMoves) {
    EngineProcess engine = startUciEngine();
    // MultiPV is a ceiling: asked for 5 lines in a position where the king has only h8g8, h8g7 and
    // h8h7, the engine shows 3. Each case sets MultiPV anew, as the value of the previous one
    // would otherwise stay.
    const struct {
        const char* name;
        std::vector<std::string> lines;
        std::size_t linesPerDepth;
        std::vector<std::string> firstMoves;  // the first moves the lines may have; any when empty
    } cases[] = {
        {"three lines", {"setoption name MultiPV value 3", FOOLS_MATE, "go depth 4"}, 3, {}},
        {"more lines than moves", {"setoption name MultiPV value 5", "position fen 7k/8/8/8/8/8/8/R6K b - - 0 1",
                                   "go depth 3"}, 3, {"h8g8", "h8g7", "h8h7"}},
        {"searchmoves", {"setoption name MultiPV value 2", FOOLS_MATE, "go depth 3 searchmoves d8e7 b8c6 g8f6"}, 2,
         {"d8e7", "b8c6", "g8f6"}},
        // several lines are searched on one thread, whatever Threads says
        {"four threads", {"setoption name Threads value 4", "setoption name MultiPV value 3", FOOLS_MATE,
                          "go depth 6"}, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = search(engine, c.lines);
        const std::vector<std::vector<std::string>> depths = linesByDepth(lines);
        ASSERT_FALSE(depths.empty()) << joinLines(lines);
        for (const std::vector<std::string>& moves : depths) {
            // Depths without output are in the list as empty entries, so this also fails when an
            // iteration was left out.
            EXPECT_EQ(moves.size(), c.linesPerDepth) << joinLines(lines);
            for (std::size_t i = 0; i < moves.size(); ++i) {
                // A count of 1 for each move means that no two lines of a depth begin with the
                // same move.
                EXPECT_EQ(std::count(moves.begin(), moves.end(), moves[i]), 1) << joinLines(lines);
                if (c.firstMoves.empty()) continue;
                EXPECT_NE(std::find(c.firstMoves.begin(), c.firstMoves.end(), moves[i]), c.firstMoves.end());
            }
        }
        EXPECT_EQ(firstMove(lines.back()), depths.back().front()) << "the move played is line 1's";
    }
    // the mate is line 1 at every depth, and remains the move once one line is asked for again
    const std::vector<std::string> three =
        search(engine, {"setoption name Threads value 1", "setoption name MultiPV value 3", FOOLS_MATE, "go depth 3"});
    for (const std::vector<std::string>& moves : linesByDepth(three)) EXPECT_EQ(moves.front(), "d8h4");
    // No position is sent, so this searches the fool's mate position again, with whatever the
    // three-line search left behind.
    const std::vector<std::string> one = search(engine, {"setoption name MultiPV value 1", "go depth 3"});
    // The pattern has no "multipv" between depth and score: with a single line the engine must
    // leave that field out.
    EXPECT_TRUE(fits("info depth 3 score mate 1 nodes * pv d8h4", lastInfoWith(one, "depth"))) << joinLines(one);
    expectLines(answers(engine, {"setoption name MultiPV value 0"}),
                {"info string refused: MultiPV cannot be 0 (type spin default 1 min 1 max 256)"});
    EXPECT_EQ(finishEngine(engine), 0);
}

// An analysis with several lines ends with the first line's move when told to stop.
TEST(Uci, AnInfiniteMultiPVSearchStopsWithTheFirstLinesMove) {
    EngineProcess engine = startUciEngine();
    sendLines(engine, {"setoption name MultiPV value 4", "position startpos moves e2e4", "go infinite"});
    // Waiting for the fourth line of depth 6 makes sure that six iterations have been printed
    // before "stop" goes out.
    std::vector<std::string> lines = readUntil(engine, "info depth 6 multipv 4 ", true);
    const std::vector<std::string> rest = search(engine, {"stop"});
    lines.insert(lines.end(), rest.begin(), rest.end());
    const std::vector<std::vector<std::string>> depths = linesByDepth(lines);
    ASSERT_GE(depths.size(), 6u);
    EXPECT_TRUE(fits("bestmove * ponder *", lines.back()));
    // the deepest depth that showed its first line gave the move
    EXPECT_EQ(firstMove(lines.back()), depths.back().front()) << joinLines(lines);
    EXPECT_EQ(finishEngine(engine), 0);
}

// Depth and time limits do not make the engine wait for the interface, so the null move follows
// without a "stop". Checkmate is reported as mate 0 and stalemate as cp 0, each with one info
// line.
TEST(Uci, NoLegalMoveAnswersAtOnceWithTheNullMove) {
    EngineProcess engine = startUciEngine();
    expectLines(search(engine, {FOOLS_MATE + " d8h4", "go depth 5"}), {"info depth 0 score mate 0", "bestmove 0000"});
    expectLines(search(engine, {"position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go movetime 1000"}),
                {"info depth 0 score cp 0", "bestmove 0000"});
    EXPECT_EQ(finishEngine(engine), 0);
}

TEST(Uci, DepthNodesAndMovetimeAreHonoured) {
    EngineProcess engine = startUciEngine();
    const std::vector<std::string> byDepth = search(engine, {"position startpos", "go depth 5"});
    EXPECT_TRUE(fits("info depth 5 score cp * pv *", lastInfoWith(byDepth, "depth"))) << joinLines(byDepth);

    const std::vector<std::string> byNodes = search(engine, {"ucinewgame", "position startpos", "go nodes 20000"});
    // The count is compared exactly: a search that ran past its limit by even one node would fail.
    EXPECT_TRUE(fits("info nodes 20000 *", lastInfoWith(byNodes, "nodes"))) << joinLines(byNodes);

    const auto start = Stopwatch::now();
    const std::vector<std::string> timed = search(engine, {"position startpos moves e2e4", "go movetime 300"});
    const long long took = millisecondsSince(start);
    // The 300 ms have to be used up, with 10 ms of tolerance, while the upper bound leaves room
    // for a slow machine.
    EXPECT_GE(took, 290);
    EXPECT_LT(took, 1500);
    EXPECT_TRUE(fits("bestmove * ponder *", timed.back())) << joinLines(timed);
    EXPECT_EQ(finishEngine(engine), 0);
}

// On four threads a depth limit ends with a line of exactly that depth (a helper may complete it
// first, but none goes deeper), and a node limit is kept exactly: it is searched on one thread.
TEST(Uci, DepthAndNodesOnFourThreads) {
    EngineProcess engine = startUciEngine();
    sendLine(engine, "setoption name Threads value 4");
    const std::vector<std::string> byDepth = search(engine, {"position startpos", "go depth 5"});
    // The last depth line is the one that counts: a helper that went on to depth 6 would show up
    // here.
    const std::string last = lastInfoWith(byDepth, "depth");
    EXPECT_TRUE(fits("info depth 5 score cp * pv *", last)) << joinLines(byDepth);
    const std::vector<std::string> byNodes = search(engine, {"ucinewgame", "position startpos", "go nodes 20000"});
    EXPECT_TRUE(fits("info nodes 20000 *", lastInfoWith(byNodes, "nodes"))) << joinLines(byNodes);
    EXPECT_EQ(finishEngine(engine), 0);
}

TEST(Uci, ClocksGiveAShareOfTheTimeLeft) {
    EngineProcess engine = startUciEngine();
    // Times are in milliseconds, atLeast included and below excluded. White is to move, so the
    // third case must spend from the 2000 of wtime: ending within 200 ms shows that Black's 600000
    // was not used. In the first case 2950 is the clock less the default overhead of 50.
    const struct {
        const char* go;
        long long atLeast, below;
    } cases[] = {
        {"go wtime 3000 btime 3000 movestogo 1", 700, 2950},  // a third of the 2.95 s left, or two near the book
        {"go wtime 30000 btime 1000 winc 1000 binc 1000", 500, 6000},
        {"go btime 600000 wtime 2000", 0, 200},                  // the clock of the side to move counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.go);
        const auto start = Stopwatch::now();
        const std::vector<std::string> lines = search(engine, {"position startpos", c.go});
        const long long took = millisecondsSince(start);
        EXPECT_GE(took, c.atLeast);
        EXPECT_LT(took, c.below);
        EXPECT_TRUE(fits("bestmove *", lines.back()));
    }
    EXPECT_EQ(finishEngine(engine), 0);
}

// Even with 0 ms on the clock the first iteration has to be completed, so that the move rests on a
// score.
TEST(Uci, AClockTooShortForAnyMoveStillGetsASearchedOne) {
    EngineProcess engine = startUciEngine();
    for (const char* go : {"go wtime 1000 btime 1000", "go wtime 10 btime 10", "go wtime 0 btime 0"}) {
        SCOPED_TRACE(go);
        const std::vector<std::string> lines = search(engine, {"ucinewgame", "position startpos", go});
        // At least one info line and the move are needed before front() and back() can stand for
        // two different lines.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_TRUE(fits("info depth 1 score cp * pv *", lines.front())) << lines.front();
        // The placeholder is 13 characters long, 9 for "bestmove " and 4 for the move, which cuts
        // off a ponder move before the comparison.
        const std::string played = lines.back().substr(0, std::string("bestmove xxxx").size());
        EXPECT_NE(played, "bestmove b1a3");  // the first legal move: what an unsearched answer gives
    }
    EXPECT_EQ(finishEngine(engine), 0);
}

// Negative limits are raised to the smallest usable value: depth -5 searches depth 1, and nodes -3
// searches a single node.
TEST(Uci, BadGoNumbersAreHeldToTheirRange) {
    EngineProcess engine = startUciEngine();
    const std::vector<std::string> shallow = search(engine, {"position startpos", "go depth -5"});
    EXPECT_TRUE(fits("info depth 1 *", lastInfoWith(shallow, "depth"))) << joinLines(shallow);
    const std::vector<std::string> oneNode = search(engine, {"go nodes -3"});
    EXPECT_TRUE(fits("info nodes 1 *", lastInfoWith(oneNode, "nodes"))) << joinLines(oneNode);
    const auto start = Stopwatch::now();
    search(engine, {"go movetime -100"});
    search(engine, {"go wtime -5 btime -5 winc -1 movestogo -2"});
    // One bound for both searches together: a negative time must mean almost none and must never
    // turn into a search without end.
    EXPECT_LT(millisecondsSince(start), 1000);
    // absurd clocks still give a search that "stop" ends
    sendLines(engine, {"go wtime 99999999999999999999 btime 99999999999999999999 movestogo 99999999999",
                       "isready"});
    // The search has to be still running at this point. A "bestmove" printed before "readyok"
    // would be read here, and the "stop" below would find none.
    readUntil(engine, "readyok");
    EXPECT_TRUE(fits("bestmove *", search(engine, {"stop"}).back()));
    EXPECT_EQ(finishEngine(engine), 0);
}

TEST(Uci, StopAndIsreadyAreAnsweredWhileTheEngineSearches) {
    EngineProcess engine = startUciEngine();
    sendLines(engine, {"position startpos", "go infinite"});
    // Depth 5 shows that the search is well under way, so the replies below are measured against a
    // busy engine.
    readUntil(engine, "info depth 5", true);
    long long slowest = 0;
    for (int i = 0; i < 5; ++i) {
        const auto start = Stopwatch::now();
        sendLine(engine, "isready");
        readUntil(engine, "readyok");
        // The slowest of the five replies is kept, so a single late "readyok" is enough to fail.
        slowest = std::max(slowest, millisecondsSince(start));
    }
    EXPECT_LT(slowest, 50);
    // an infinite search gives its move only when told to stop
    const std::vector<std::string> early = readUntil(engine, "bestmove", true, milliseconds(300));
    // Info lines may arrive during the 300 ms, so the check is not for silence. Reading stops at a
    // "bestmove", which would therefore be the last line.
    EXPECT_TRUE(early.empty() || early.back().rfind("bestmove", 0) != 0) << joinLines(early);
    const auto start = Stopwatch::now();
    const std::vector<std::string> stopped = search(engine, {"stop"});
    EXPECT_LT(millisecondsSince(start), 500);
    EXPECT_TRUE(fits("bestmove * ponder *", stopped.back()));
    EXPECT_EQ(finishEngine(engine), 0);
}

TEST(Uci, PonderingEndsWithPonderhitOrStop) {
    EngineProcess engine = startUciEngine();
    // pondering waits for the interface however long its time would be
    sendLines(engine, {"position startpos moves e2e4 e7e5", "go ponder movetime 100"});
    // 600 ms is six times the movetime given, so a ponder search that ran on its own clock would
    // have moved by now.
    const std::vector<std::string> waiting = readUntil(engine, "bestmove", true, milliseconds(600));
    EXPECT_TRUE(waiting.empty() || waiting.back().rfind("bestmove", 0) != 0) << joinLines(waiting);
    const auto start = Stopwatch::now();
    const std::vector<std::string> hit = search(engine, {"ponderhit"});
    const long long took = millisecondsSince(start);
    // The 100 ms start at "ponderhit", not at "go": after 600 ms of pondering the engine still has
    // to think for about its full movetime.
    EXPECT_GE(took, 90);
    EXPECT_LT(took, 1000);
    EXPECT_TRUE(fits("bestmove *", hit.back()));

    // after "ponderhit" the clock of the side that was to move counts, not the side the search
    // has on its board at that moment
    for (int i = 0; i < 4; ++i) {
        // After e2e4 e7e5 White is to move with 1000 ms, against Black's 600000. Answering within
        // a second shows that White's clock was taken, and the rounds repeat because the side on
        // the search's board differs from one hit to the next.
        sendLines(engine, {"position startpos moves e2e4 e7e5", "go ponder wtime 1000 btime 600000"});
        readUntil(engine, "info depth 6", true);
        const auto hitAt = Stopwatch::now();
        const std::vector<std::string> fast = search(engine, {"ponderhit"});
        EXPECT_LT(millisecondsSince(hitAt), 1000);
        EXPECT_TRUE(fits("bestmove *", fast.back()));
    }

    sendLines(engine, {"position startpos moves d2d4", "go ponder wtime 60000 btime 60000"});
    readUntil(engine, "info depth 3", true);
    // A "stop" means that the expected move was not played; the engine still owes a "bestmove",
    // which the interface discards.
    const std::vector<std::string> stopped = search(engine, {"stop"});
    EXPECT_TRUE(fits("bestmove *", stopped.back()));
    EXPECT_EQ(finishEngine(engine), 0);
}

// Each round needs an engine of its own, since both ways of ending it finish the process.
TEST(Uci, QuitAndTheEndOfInputEndASearchAtOnce) {
    for (const bool quit : {true, false}) {
        SCOPED_TRACE(quit ? "quit" : "end of input");
        EngineProcess engine = startUciEngine();
        sendLines(engine, {"position startpos", "go infinite"});
        readUntil(engine, "info depth 3", true);
        if (quit) sendLine(engine, "quit");
        const auto start = Stopwatch::now();
        // The 5 seconds given here are longer than the 1000 ms checked next, so an exit that is
        // merely slow is reported by its time.
        EXPECT_EQ(finishEngine(engine, std::chrono::seconds(5)), 0);
        EXPECT_LT(millisecondsSince(start), 1000);
    }
}

}  // namespace
