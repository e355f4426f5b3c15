#include "frontend/uci.h"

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
#include "frontend/protocol.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "notation/notation.h"
#include "search/background.h"
#include "search/clock.h"
#include "search/think.h"
#include "search/ttable.h"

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
    // The running search.
    bool searching = false;
    bool pondering = false;       // "go ponder" until "ponderhit"
    GoLimits limits;
    int side = WHITE;             // the side to move when the search began: its clock counts
    double deadline = HUGE_VAL;   // when the search is stopped, unless it waits for "stop"
    double started = 0;           // when the search began
    std::atomic<bool> finished{false};
    DeepeningResult result{0, NO_MOVE};
    // The root moves "searchmoves" keeps the search to (none: all of them), and the root's table
    // entry, set aside while a search kept to them runs.
    MoveList rootMoves;
    TTRecord rootEntryAside{};
    SearchReporter lines;         // prints each iteration's "info depth" line
};

// UCI's iteration line: depth, the line's number where several are shown, score as "cp X" or
// "mate N", nodes, nodes per second, milliseconds since the search began, the principal variation.
std::string infoLine(const IterationReport& report) {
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
        line += moveToString(report.pv[i]);
    }
    return line;
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

double heldTo(double value, double most) { return std::clamp(value, 0.0, most); }

// Searches that wait for "stop" give no move before it, whatever ends them.
bool waitsForStop(const UciSession& s) { return s.pondering || s.limits.infinite; }

// ---- the search

Move legalOrNone(Position& pos, Move m) { return m == NO_MOVE ? NO_MOVE : findLegalMove(pos, m); }

// A move the root may play: any, or one "searchmoves" kept it to.
bool mayPlay(const UciSession& s, Move m) { return s.rootMoves.count == 0 || listHolds(s.rootMoves, m); }

// The move to play: the deepening's, the table's, or else the first the root may play.
Move chosenMove(UciSession& s) {
    Position& pos = s.engine.pos;
    for (const Move candidate : {s.result.bestMove, ttBestMove(s.engine.tt, pos.hash)}) {
        const Move move = legalOrNone(pos, candidate);
        if (move != NO_MOVE && mayPlay(s, move)) return move;
    }
    MoveList legal;
    legalMoves(pos, legal);
    const MoveList& choices = s.rootMoves.count > 0 ? s.rootMoves : legal;
    return choices.count > 0 ? choices.moves[0] : NO_MOVE;
}

std::uint32_t rootSlot(const Engine& engine) { return ttSlot(engine.tt, engine.pos.hash); }

// A search kept to some root moves runs without the root's table entry (SearchContext::rootMoves),
// which freeRoot puts back when it ends.
void keepRootToItsMoves(UciSession& s) {
    if (s.rootMoves.count == 0) return;
    s.engine.search.rootMoves = &s.rootMoves;
    s.rootEntryAside = ttRead(s.engine.tt, rootSlot(s.engine));
    ttWrite(s.engine.tt, rootSlot(s.engine), TTRecord{});
}

void freeRoot(UciSession& s) {
    if (s.engine.search.rootMoves == nullptr) return;
    s.engine.search.rootMoves = nullptr;
    ttWrite(s.engine.tt, rootSlot(s.engine), s.rootEntryAside);
}

// The list without the move.
void removeMove(MoveList& list, Move m) {
    for (std::uint32_t i = 0; i < list.count; ++i)
        if (moveBits(list.moves[i]) == moveBits(m)) list.moves[i--] = list.moves[--list.count];
}

// An iteration's best lines, when more than one is asked for: the deepening's own first, then
// each further one searched on the full window with the root kept from the moves of the lines
// before it. The root's entry is the first line's again afterwards, so that the next iteration
// and the move played follow that line.
void showLines(UciSession& s, int lines, int depth, int score) {
    Engine& engine = s.engine;
    SearchContext& ctx = engine.search;
    Position& pos = engine.pos;
    reportLine(ctx, pos, s.lines, depth, score, nowSeconds() - s.started, ctx.nodeCount, 1);
    const MoveList* const allowed = ctx.rootMoves;
    MoveList unshown;
    if (allowed != nullptr)
        unshown = *allowed;
    else
        legalMoves(pos, unshown);
    const std::uint32_t root = rootSlot(engine);
    const TTRecord first = ttRead(engine.tt, root);
    Move shown = ttBestMove(engine.tt, pos.hash);
    for (int line = 2; line <= lines && shown != NO_MOVE && !ctx.stopSearch; ++line) {
        removeMove(unshown, shown);
        if (unshown.count == 0) break;
        ctx.rootMoves = &unshown;
        ttWrite(engine.tt, root, TTRecord{});
        const int lineScore = alphaBeta(ctx, pos, FULL_WINDOW_LOW, INFINITE_SCORE, depth, 1, true);
        shown = ttBestMove(engine.tt, pos.hash);
        if (!ctx.stopSearch && shown != NO_MOVE)
            reportLine(ctx, pos, s.lines, depth, lineScore, nowSeconds() - s.started, ctx.nodeCount, line);
    }
    ctx.rootMoves = allowed;
    ttWrite(engine.tt, root, first);
}

void printBestMove(UciSession& s) {
    Position& pos = s.engine.pos;
    const Move best = chosenMove(s);
    std::string line = "bestmove " + moveToString(best);
    // The reply expected: the last printed variation's, or the table's.
    const SearchContext& ctx = s.engine.search;
    const bool fromVariation = ctx.principalVariationLength >= 2 && moveBits(ctx.principalVariation[0]) == moveBits(best);
    makeMove(pos, best);
    const Move reply = legalOrNone(pos, fromVariation ? ctx.principalVariation[1] : ttBestMove(s.engine.tt, pos.hash));
    unmakeMove(pos);
    if (reply != NO_MOVE) line += " ponder " + moveToString(reply);
    printLine(line);
}

void finishSearch(UciSession& s) {
    stopBackgroundSearch(s.engine.search);
    s.searching = false;
    s.pondering = false;
    s.engine.search.nodeLimit = UINT64_MAX;
    const unsigned long long nodes = searchedNodes(s.engine.search);
    const long long ms = static_cast<long long>((nowSeconds() - s.started) * 1000);
    printLine("info nodes " + std::to_string(nodes) + " nps " +
              std::to_string(ms > 0 ? nodes * 1000 / static_cast<unsigned long long>(ms) : nodes) + " time " +
              std::to_string(ms));
    printBestMove(s);
    freeRoot(s);
    clearKillers(s.engine.search.killerMoves);
}

// Time ends a search only once its first iteration is complete: a clock too short for even that
// must still get a searched move, not the first legal one.
bool searchIsOver(const UciSession& s) {
    if (waitsForStop(s)) return false;
    return s.finished || (nowSeconds() >= s.deadline && s.engine.search.completedIterations > 0);
}

// How long the loop waits for a line while a search runs: until the search is due to end, or in
// steps of a millisecond while a due search still works on its first iteration.
double lineWaitDeadline(const UciSession& s) {
    if (waitsForStop(s)) return HUGE_VAL;
    return std::max(s.deadline, nowSeconds() + 0.001);
}

// Seconds for this move: movetime as given, or the clock's share with the overhead kept back.
double plannedSeconds(UciSession& s) {
    const GoLimits& g = s.limits;
    if (g.moveTime != NOT_GIVEN) return g.moveTime / 1000;
    const int side = s.side;  // the board belongs to the search while it runs
    if (g.time[side] == NOT_GIVEN) return HUGE_VAL;
    const double r = std::max(0.0, (g.time[side] - s.engine.settings[MOVE_OVERHEAD]) / 1000);
    Clock c{};
    c.mode = g.movesToGo > 0 ? CONVENTIONAL : INCREMENTAL;
    c.movesPerControl = g.movesToGo;
    c.addSeconds = g.increment[side] / 1000;
    c.remaining = r;
    double bonusPercent = -1;
    const double t = plannedMoveTime(c, r, s.engine.settings[OUT_OF_BOOK_MOVES], s.engine.movesOutOfBook, bonusPercent);
    return std::clamp(t, 0.0, r);
}

void setDeadline(UciSession& s) { s.deadline = nowSeconds() + plannedSeconds(s); }

void startSearch(UciSession& s) {
    Engine& engine = s.engine;
    ++engine.movesOutOfBook;
    s.side = engine.pos.moving_side;
    setDeadline(s);
    engine.search.nodeLimit = s.limits.nodes;
    engine.search.completedIterations = 0;
    s.finished = false;
    s.result = {0, NO_MOVE};
    s.searching = true;
    s.started = nowSeconds();
    keepRootToItsMoves(s);
    Deepening plan{true, s.limits.depth};
    plan.reporter = &s.lines;
    plan.mateLimit = s.limits.mate;
    plan.parallel = s.limits.nodes == UINT64_MAX;  // a node limit is kept exactly by one thread
    if (const int lines = engine.settings[MULTI_PV]; lines > 1) {
        // helpers would go on storing the first line's root while a further one is searched
        plan.parallel = false;
        plan.reporter = nullptr;
        plan.afterIteration = [&s, lines](int depth, int score) { showLines(s, lines, depth, score); };
    }
    const bool started = runInBackground(engine.search, [&s, plan] {
        s.result = deepen(s.engine.search, s.engine.pos, plan, nowSeconds());
        s.finished = true;
        wakeLineWait();
    });
    if (!started) {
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
void readRootMoves(UciSession& s, const std::vector<std::string_view>& texts) {
    s.rootMoves.count = 0;
    for (const std::string_view text : texts) {
        const Move move = parseMove(s.engine.pos, text);
        if (move == NO_MOVE) {
            printLine("info string searchmoves: " + std::string(text) + " is no legal move here, ignored");
            continue;
        }
        if (!listHolds(s.rootMoves, move)) s.rootMoves.add(move);
    }
    if (!texts.empty() && s.rootMoves.count == 0)
        printLine("info string searchmoves names no legal move: every move is searched");
}

void handleGo(UciSession& s, std::string_view rest) {
    Engine& engine = s.engine;
    std::vector<std::string_view> searchMoves;
    s.limits = readGo(splitWords(rest), searchMoves);
    s.pondering = s.limits.ponder;
    readRootMoves(s, searchMoves);
    MoveList legal;
    legalMoves(engine.pos, legal);
    if (legal.count == 0) {
        printLine(std::string("info depth 0 score ") + (inCheck(engine.pos) ? "mate 0" : "cp 0"));
        printLine("bestmove 0000");
        s.pondering = false;
        return;
    }
    if (s.engine.settings[OWN_BOOK] && !waitsForStop(s)) {
        const Move bookMove = probeBook(engine.book, engine.pos);
        if (bookMove != NO_MOVE && mayPlay(s, bookMove)) {
            printLine("info string book move");
            printLine("bestmove " + moveToString(bookMove));
            return;
        }
    }
    startSearch(s);
}

// ---- "position"

void handlePosition(UciSession& s, std::string_view rest) {
    Engine& engine = s.engine;
    const std::size_t movesAt = rest.find(" moves");
    const std::string_view setUp = rest.substr(0, movesAt);
    std::string_view fen;
    if (setUp == "startpos")
        fen = START_FEN;
    else if (startsWith("fen ", setUp))
        fen = setUp.substr(4);
    else {
        printLine("info string position needs startpos or fen: " + std::string(rest));
        return;
    }
    if (!setPlayableBoardFromFEN(engine.pos, fen)) {
        printLine("info string illegal position, the previous one is kept: " + std::string(fen));
        return;
    }
    markGameStart(engine);
    if (movesAt == std::string_view::npos) return;
    for (std::string_view text : splitWords(rest.substr(movesAt + 6))) {
        const Move move = parseMove(engine.pos, text);
        if (move == NO_MOVE) {
            printLine("info string illegal move " + std::string(text) + ", the moves from it on are ignored");
            return;
        }
        makeMove(engine.pos, move);
    }
}

// ---- options

enum class UciType { SPIN, CHECK, STRING, BUTTON };

// An option of the handshake. A spin or a check is a row of the settings table, which gives
// its default, bounds and storage; the book file is the one text setting, and Clear Hash an
// action that holds nothing.
struct UciOption {
    std::string_view name;
    UciType type;
    SettingId setting = SETTING_COUNT;  // of a spin or a check
};

// In the order of the handshake.
constexpr std::array<UciOption, 8> uciOptions{{
    {"Hash", UciType::SPIN, HASH_SIZE},
    {"Ponder", UciType::CHECK, PONDER},
    {"OwnBook", UciType::CHECK, OWN_BOOK},
    {"BookFile", UciType::STRING},
    {"Clear Hash", UciType::BUTTON},
    {"Move Overhead", UciType::SPIN, MOVE_OVERHEAD},
    {"Threads", UciType::SPIN, THREADS},
    {"MultiPV", UciType::SPIN, MULTI_PV},
}};

// The rest of the option's "option" line, with its current value as the default.
std::string declaration(const UciSession& s, const UciOption& option) {
    if (option.type == UciType::STRING) return "type string default " + s.engine.settings.bookFile;
    if (option.type == UciType::BUTTON) return "type button";
    const Setting& row = settingTable[option.setting];
    const int value = givenValue(row, s.engine.settings[option.setting]);
    if (option.type == UciType::CHECK) return std::string("type check default ") + (value ? "true" : "false");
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
    setLinePrefix("info string ");
    loadBook(fresh, engine.settings.bookFile, engine.settings.bookFile);
    setLinePrefix("");
    engine.book = std::move(fresh);
}

void clearTables(Engine& engine) {
    ttClear(engine.tt);
    clearPawnHashKeys(engine.search.pawns);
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
    const Setting& row = settingTable[option.setting];
    const std::optional<int> number = option.type == UciType::SPIN ? readSpin(value, row) : readCheck(value);
    if (!number) return declaration(s, option);
    // The old table is kept until the new one exists, so a size the machine cannot give changes nothing.
    if (option.setting == HASH_SIZE && !ttTryAllocate(engine.tt, *number)) return "not enough memory";
    changeSetting(engine, row, *number);
    return "";
}

void handleSetoption(UciSession& s, std::string_view rest) {
    if (!startsWith("name ", rest)) {
        printLine("info string setoption needs a name: " + std::string(rest));
        return;
    }
    const std::size_t valueAt = rest.find(" value ");
    std::string_view name = rest.substr(5, valueAt == std::string_view::npos ? std::string_view::npos : valueAt - 5);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    const std::string_view value = valueAt == std::string_view::npos ? std::string_view() : rest.substr(valueAt + 7);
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
    const std::vector<std::string_view> args = splitWords(line);
    if (args.empty()) return;
    const std::string_view command = args[0];
    const std::size_t restAt = line.find(command) + command.size();
    std::string_view rest = std::string_view(line).substr(std::min(restAt + 1, line.size()));
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    if (command == "isready") return printLine("readyok");
    if (command == "quit") endProcess();
    if (command == "stop") {
        if (s.searching) finishSearch(s);
        return;
    }
    if (command == "ponderhit") {
        if (!s.searching || !s.pondering) return;
        s.pondering = false;
        setDeadline(s);
        return;
    }
    if (command == "debug") return;
    // Everything else reads or changes the position or the tables: a search still running (the
    // interface should have stopped it) ends first, with its move.
    if (s.searching) finishSearch(s);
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
    s.lines.iteration = [](const IterationReport& report) { printLine(infoLine(report)); };
    answerUci(s);
    while (true) {
        if (s.searching && searchIsOver(s)) finishSearch(s);
        const std::optional<std::string> line =
            s.searching ? readCommandLineUntil(lineWaitDeadline(s)) : readCommandLine();
        if (line) handleLine(s, *line);
    }
}
