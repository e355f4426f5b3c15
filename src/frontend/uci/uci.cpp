#include "frontend/uci/uci.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/output.h"
#include "book/book.h"
#include "eval/pawns.h"
#include "frontend/input.h"
#include "frontend/xboard/protocol.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "notation/notation.h"
#include "search/clock.h"
#include "search/searcher.h"

namespace {

const std::string START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr double MAX_GO_MILLISECONDS = static_cast<double>(MAX_CLOCK_SECONDS) * 1000;
constexpr double MAX_GO_NODES = 1e18;
constexpr int MAX_MATE_MOVES = 100;
constexpr double NOT_GIVEN = -1;

// What "go" asked for, each number held to its range; times in milliseconds, by colour.
struct GoLimits {
    std::array<double, 2> time{NOT_GIVEN, NOT_GIVEN};
    std::array<double, 2> increment{0, 0};
    int movesToGo = 0;
    double moveTime = NOT_GIVEN;
    int depth = LAST_ITERATION;
    std::uint64_t nodes = UINT64_MAX;
    int mate = 0;
    bool infinite = false;
    bool ponder = false;
};

struct UciSession {
    explicit UciSession(Engine& owner) : engine(owner) {}
    Engine& engine;
    bool searching = false;       // a search runs: its "bestmove" is still to come
    // "go infinite" or "go ponder" where the side to move has no legal move: its "bestmove 0000"
    // waits for "stop" or "ponderhit"
    bool nullMoveWaits = false;
    SearchReporter lines;         // prints each iteration's "info depth" lines
};

// UCI's iteration line: depth, the line's number where several are shown, score as "cp X" or
// "mate N", nodes, nodes per second, milliseconds since the search began, the principal variation.
std::string infoLine(const IterationReport& report, const Position& game) {
    const long long ms = static_cast<long long>(report.seconds * 1000);
    const int mate = mateInMoves(report.score);
    const unsigned long long nodes = report.nodes;
    std::string line = "info depth " + std::to_string(report.depth) +
                       (report.line > 0 ? " multipv " + std::to_string(report.line) : "") + " score " +
                       (mate != 0 ? "mate " + std::to_string(mate) : "cp " + std::to_string(report.score)) +
                       " nodes " + std::to_string(nodes) + " nps " +
                       std::to_string(ms > 0 ? nodes * 1000 / static_cast<unsigned long long>(ms) : nodes) +
                       " time " + std::to_string(ms) + " pv";
    for (int i = 0; i < report.pvLength; ++i) {
        line += ' ';
        line += moveText(report.pv[i], game, Protocol::UCI);
    }
    return line;
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The words from first to last as one text, one blank between each: UCI allows any white space
// between words.
using Words = std::vector<std::string_view>;
std::string joinWords(Words::const_iterator first, Words::const_iterator last) {
    std::string text;
    for (auto word = first; word != last; ++word) {
        if (!text.empty()) text += ' ';
        text += *word;
    }
    return text;
}

// While it lives, the lines printed that are no UCI (the book's warnings, the report of an
// inconsistent position) reach the interface as "info string" lines. No search may print
// meanwhile.
struct InfoStrings {
    InfoStrings() { setLinePrefix("info string "); }
    ~InfoStrings() { setLinePrefix(""); }
    InfoStrings(const InfoStrings&) = delete;
    InfoStrings& operator=(const InfoStrings&) = delete;
};

double heldTo(double value, double most) { return std::clamp(value, 0.0, most); }

// ---- the search

void finishSearch(UciSession& s) {
    Searcher& searcher = s.engine.searcher;
    const SearchOutcome outcome = searchStop(searcher);
    s.searching = false;
    const unsigned long long nodes = searchedNodes(searcher.main);
    const long long ms = static_cast<long long>((nowSeconds() - searcher.started) * 1000);
    printLine("info nodes " + std::to_string(nodes) + " nps " +
              std::to_string(ms > 0 ? nodes * 1000 / static_cast<unsigned long long>(ms) : nodes) + " time " +
              std::to_string(ms));
    const Position& game = s.engine.game.pos;
    std::string line = "bestmove " + moveText(outcome.move, game, Protocol::UCI);
    if (outcome.reply != NO_MOVE) line += " ponder " + moveText(outcome.reply, game, Protocol::UCI);
    printLine(line);
    clearKillers(searcher.main.killerMoves);
}

// Ends what "go" started: the search with its move, or the wait of a position without one.
void endGo(UciSession& s) {
    if (s.searching) finishSearch(s);
    if (!s.nullMoveWaits) return;
    s.nullMoveWaits = false;
    printLine("bestmove 0000");
}

// The searcher's limits for what "go" asked, the mover's clock counting.
SearchLimits searchLimits(const Engine& engine, const GoLimits& g) {
    SearchLimits limits;
    const int side = engine.game.pos.moving_side;
    if (g.moveTime != NOT_GIVEN) limits.moveTime = g.moveTime / 1000;
    if (g.time[side] != NOT_GIVEN) limits.timeLeft = (g.time[side] - engine.settings[MOVE_OVERHEAD]) / 1000;
    limits.increment = g.increment[side] / 1000;
    limits.movesToGo = g.movesToGo;
    limits.bonusMoves = engine.settings[OUT_OF_BOOK_MOVES];
    limits.movesSinceBook = engine.game.movesOutOfBook;
    limits.depth = g.depth;
    limits.nodes = g.nodes;
    limits.mate = g.mate;
    limits.infinite = g.infinite;
    limits.ponder = g.ponder;
    limits.lines = engine.settings[MULTI_PV];
    return limits;
}

void startSearch(UciSession& s, SearchLimits limits) {
    Engine& engine = s.engine;
    s.searching = true;
    if (!searchStart(engine.searcher, engine.game.pos, limits, &s.lines)) {
        printLine(noSearchThreadWarning);
        finishSearch(s);
    }
}

// ---- "go"

// The next word as a number held to [0, most]; a missing one counts as 0.
double numberAfter(const std::vector<std::string_view>& args, std::size_t& i, double most) {
    return ++i < args.size() ? heldTo(readLenientDouble(args[i]), most) : 0;
}

// The words of "go" itself: one ends the list of searchmoves.
bool isGoWord(std::string_view word) {
    constexpr std::array<std::string_view, 12> words{"wtime", "btime", "winc", "binc", "movestogo", "movetime",
                                                     "depth", "nodes", "mate", "infinite", "ponder", "searchmoves"};
    return std::find(words.begin(), words.end(), word) != words.end();
}

// The limits of "go"; searchMoves gets the words after "searchmoves", as given.
GoLimits readGo(const std::vector<std::string_view>& args, std::vector<std::string_view>& searchMoves) {
    GoLimits g;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view word = args[i];
        if (word == "wtime") g.time[WHITE] = numberAfter(args, i, MAX_GO_MILLISECONDS);
        else if (word == "btime") g.time[BLACK] = numberAfter(args, i, MAX_GO_MILLISECONDS);
        else if (word == "winc") g.increment[WHITE] = numberAfter(args, i, MAX_GO_MILLISECONDS);
        else if (word == "binc") g.increment[BLACK] = numberAfter(args, i, MAX_GO_MILLISECONDS);
        else if (word == "movestogo") g.movesToGo = static_cast<int>(numberAfter(args, i, MAX_MOVES_PER_CONTROL));
        else if (word == "movetime") g.moveTime = numberAfter(args, i, MAX_GO_MILLISECONDS);
        else if (word == "depth") g.depth = std::max(1, static_cast<int>(numberAfter(args, i, LAST_ITERATION)));
        else if (word == "nodes") g.nodes = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(numberAfter(args, i, MAX_GO_NODES)));
        else if (word == "mate") g.mate = std::max(1, static_cast<int>(numberAfter(args, i, MAX_MATE_MOVES)));
        else if (word == "infinite") g.infinite = true;
        else if (word == "ponder") g.ponder = true;
        else if (word == "searchmoves")
            while (i + 1 < args.size() && !isGoWord(args[i + 1])) searchMoves.push_back(args[++i]);
    }
    return g;
}

// The legal moves the texts name, each once; the others are named in an info string.
MoveList readRootMoves(Position& pos, const std::vector<std::string_view>& texts) {
    MoveList rootMoves;
    for (const std::string_view text : texts) {
        const Move move = readMove(pos, text, Protocol::UCI);
        if (move == NO_MOVE) {
            printLine("info string searchmoves: " + std::string(text) + " is no legal move here, ignored");
            continue;
        }
        if (!listHolds(rootMoves, move)) rootMoves.add(move);
    }
    if (!texts.empty() && rootMoves.count == 0)
        printLine("info string searchmoves names no legal move: every move is searched");
    return rootMoves;
}

void handleGo(UciSession& s, std::string_view rest) {
    Engine& engine = s.engine;
    std::vector<std::string_view> searchMoves;
    const GoLimits go = readGo(splitWords(rest), searchMoves);
    const MoveList rootMoves = readRootMoves(engine.game.pos, searchMoves);
    MoveList legal;
    legalMoves(engine.game.pos, legal);
    if (legal.count == 0) {
        printLine(std::string("info depth 0 score ") + (inCheck(engine.game.pos) ? "mate 0" : "cp 0"));
        s.nullMoveWaits = go.infinite || go.ponder;
        if (!s.nullMoveWaits) printLine("bestmove 0000");
        return;
    }
    if (s.engine.settings[OWN_BOOK] && !go.ponder && !go.infinite) {
        const Move bookMove = bookMoveFor(engine, rootMoves);
        if (bookMove != NO_MOVE) {
            printLine("info string book move");
            printLine("bestmove " + moveText(bookMove, engine.game.pos, Protocol::UCI));
            return;
        }
    }
    ++engine.game.movesOutOfBook;
    SearchLimits limits = searchLimits(engine, go);
    limits.rootMoves = rootMoves;
    startSearch(s, limits);
}

// ---- "position"

void handlePosition(UciSession& s, std::string_view rest) {
    Engine& engine = s.engine;
    const Words words = splitWords(rest);
    const auto movesAt = std::find(words.begin(), words.end(), "moves");
    std::string fen;
    if (!words.empty() && words[0] == "startpos" && movesAt == words.begin() + 1)
        fen = START_FEN;
    else if (!words.empty() && words[0] == "fen")
        fen = joinWords(words.begin() + 1, movesAt);
    else {
        printLine("info string position needs startpos or fen: " + std::string(rest));
        return;
    }
    bool playable = false;
    {
        const InfoStrings reported;
        playable = setPlayableBoardFromFEN(engine.game.pos, fen);
    }
    if (!playable) {
        printLine("info string illegal position, the previous one is kept: " + fen);
        return;
    }
    markGameStart(engine.game);
    if (movesAt == words.end()) return;
    for (auto text = movesAt + 1; text != words.end(); ++text) {
        const Move move = readMove(engine.game.pos, *text, Protocol::UCI);
        if (move == NO_MOVE) {
            printLine("info string illegal move " + std::string(*text) + ", the moves from it on are ignored");
            return;
        }
        makeMove(engine.game.pos, move);
    }
}

// ---- options

enum class UciType { SPIN, CHECK, STRING, BUTTON, CHESS960 };

// An option of the handshake. A spin or a check is a row of the settings table, which gives
// its default, bounds and storage; the book file is the one text setting, Clear Hash an
// action that holds nothing, and UCI_Chess960 a check that is the game's mode.
struct UciOption {
    std::string_view name;
    UciType type;
    SettingId setting = SETTING_COUNT;  // of a spin or a check
};

// In the order of the handshake.
constexpr std::array<UciOption, 12> uciOptions{{
    {"Hash", UciType::SPIN, HASH_SIZE},
    {"Ponder", UciType::CHECK, PONDER},
    {"OwnBook", UciType::CHECK, OWN_BOOK},
    {"BookFile", UciType::STRING},
    {"Clear Hash", UciType::BUTTON},
    {"Move Overhead", UciType::SPIN, MOVE_OVERHEAD},
    {"Threads", UciType::SPIN, THREADS},
    {"MultiPV", UciType::SPIN, MULTI_PV},
    {"Strong Search", UciType::CHECK, STRONG_SEARCH},
    {"UCI_LimitStrength", UciType::CHECK, LIMIT_STRENGTH},
    {"UCI_Elo", UciType::SPIN, ELO},
    {"UCI_Chess960", UciType::CHESS960},
}};

// The rest of the option's "option" line, with its current value as the default.
std::string declaration(const UciSession& s, const UciOption& option) {
    if (option.type == UciType::STRING) return "type string default " + s.engine.settings.bookFile;
    if (option.type == UciType::BUTTON) return "type button";
    const auto check = [](bool on) { return std::string("type check default ") + (on ? "true" : "false"); };
    if (option.type == UciType::CHESS960) return check(s.engine.game.pos.chess960);
    const Setting& row = settingTable[option.setting];
    const int value = givenValue(row, s.engine.settings[option.setting]);
    if (option.type == UciType::CHECK) return check(value != 0);
    return "type spin default " + std::to_string(value) + " min " + std::to_string(row.minimum) + " max " +
           std::to_string(row.maximum);
}

std::optional<int> readCheck(std::string_view value) {
    const std::string lower = lowerCase(value);
    if (lower == "true") return 1;
    if (lower == "false") return 0;
    return std::nullopt;
}

// A whole number within the bounds; the lenient reader holds longer ones at the int range.
std::optional<int> readSpin(std::string_view value, const Setting& row) {
    const std::size_t digitsFrom = !value.empty() && value[0] == '-' ? 1 : 0;
    if (value.size() == digitsFrom) return std::nullopt;
    for (std::size_t i = digitsFrom; i < value.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(value[i]))) return std::nullopt;
    const int number = readLenientInt(value);
    if (!withinBounds(row, number)) return std::nullopt;
    return number;
}

void loadBookFile(Engine& engine, std::string_view name) {
    engine.settings.bookFile = std::string(name);
    Book fresh;
    {
        const InfoStrings reported;
        loadBook(fresh, engine.settings.bookFile, engine.settings.bookFile);
    }
    engine.book = std::move(fresh);
}

void clearTables(Engine& engine) {
    ttClear(engine.searcher.tt);
    clearPawnHashKeys(engine.searcher.main.pawns);
}

// Takes the option's value: empty when taken, else why it is refused (nothing changed then).
std::string setOption(UciSession& s, const UciOption& option, std::string_view value) {
    Engine& engine = s.engine;
    if (option.type == UciType::BUTTON) {
        clearTables(engine);
        return "";
    }
    if (option.type == UciType::STRING) {
        if (value.empty()) return declaration(s, option);
        loadBookFile(engine, value);
        return "";
    }
    if (option.type == UciType::CHESS960) {
        // Read by the next "position": its FEN's castling field and the moves after it.
        const std::optional<int> on = readCheck(value);
        if (!on) return declaration(s, option);
        engine.game.pos.chess960 = *on != 0;
        return "";
    }
    const Setting& row = settingTable[option.setting];
    const std::optional<int> number = option.type == UciType::SPIN ? readSpin(value, row) : readCheck(value);
    if (!number) return declaration(s, option);
    // The old table is kept until the new one exists, so a size the machine cannot give changes nothing.
    if (option.setting == HASH_SIZE && !ttTryAllocate(engine.searcher.tt, *number)) return "not enough memory";
    changeSetting(engine, row, *number);
    return "";
}

void handleSetoption(UciSession& s, std::string_view rest) {
    const Words words = splitWords(rest);
    if (words.empty() || words[0] != "name") {
        printLine("info string setoption needs a name: " + std::string(rest));
        return;
    }
    const auto valueAt = std::find(words.begin(), words.end(), "value");
    const std::string name = joinWords(words.begin() + 1, valueAt);
    const std::string value = valueAt == words.end() ? std::string() : joinWords(valueAt + 1, words.end());
    for (const UciOption& option : uciOptions) {
        if (lowerCase(option.name) != lowerCase(name)) continue;
        const std::string refusal = setOption(s, option, value);
        if (!refusal.empty())
            printLine("info string refused: " + std::string(option.name) + " cannot be " + std::string(value) +
                      " (" + refusal + ")");
        return;
    }
    printLine("info string unknown option: " + std::string(name));
}

// ---- the command loop

void answerUci(UciSession& s) {
    printLine("id name " + engineName + " " + engineVersion);
    printLine("id author the " + engineName + " developers");
    for (const UciOption& option : uciOptions)
        printLine("option name " + std::string(option.name) + " " + declaration(s, option));
    printLine("uciok");
}

void handleLine(UciSession& s, const std::string& line) {
    const Words args = splitWords(line);
    if (args.empty()) return;
    const std::string_view command = args[0];
    // the rest from the second word to the last, as the line gives it
    const std::string_view rest =
        args.size() < 2 ? std::string_view()
                        : std::string_view(args[1].data(), static_cast<std::size_t>(args.back().data() + args.back().size() - args[1].data()));
    if (command == "isready") return printLine("readyok");
    if (command == "quit") endProcess();
    if (command == "stop") return endGo(s);
    if (command == "ponderhit") {
        if (s.searching && s.engine.searcher.limits.ponder) searchPonderhit(s.engine.searcher);
        if (s.nullMoveWaits) endGo(s);
        return;
    }
    if (command == "debug") return;
    // Everything else reads or changes the position or the tables: a search still running (the
    // interface should have stopped it) ends first, with its move.
    endGo(s);
    if (command == "uci") return answerUci(s);
    if (command == "setoption") return handleSetoption(s, rest);
    if (command == "ucinewgame") return newGame(s.engine);
    if (command == "position") return handlePosition(s, rest);
    if (command == "go") return handleGo(s, rest);
    printLine("info string unknown command: " + line);
}

}  // namespace

void uciLoop(Engine& engine) {
    UciSession& s = *new UciSession(engine);  // never destroyed, like the engine
    s.lines.iteration = [&s](const IterationReport& report) { printLine(infoLine(report, s.engine.game.pos)); };
    s.lines.done = wakeLineWait;
    answerUci(s);
    // a piped script ends its input right after "go": the search still ends with its move
    holdAtInputEnd();
    prefixInputReports("info string ");
    while (true) {
        if (s.searching && searchDue(s.engine.searcher)) finishSearch(s);
        if (inputEnded()) {
            // no "stop" or "ponderhit" can come any more: the search ends as its time would
            if (!s.searching) {
                endGo(s);
                endProcess();
            }
            searchEndSoon(s.engine.searcher);
        }
        const std::optional<std::string> line =
            readCommandLineUntil(s.searching ? searchWakeTime(s.engine.searcher) : HUGE_VAL);
        if (line) handleLine(s, *line);
    }
}
