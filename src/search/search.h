// Module AI: the alpha-beta search, its score scale and the context each search runs in.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "board/position.h"
#include "eval/pawns.h"
#include "search/ordering.h"
#include "search/techniques.h"
#include "search/ttable.h"

constexpr int MATE = 1000000;
constexpr int MATE_THRESHOLD = 800000;
constexpr int INVALID = -2000000;
constexpr int INFINITE_SCORE = 2147473647;
constexpr int FULL_WINDOW_LOW = -2147473648;
constexpr int PV_LIMIT = 20;  // moves of a principal variation at most

struct HelperPool;

// The nodes the threads of one search are working on, by key (0: none), so that a thread that
// meets a child another thread is searching turns to its other moves first.
struct BusyNodes {
    static constexpr std::size_t SIZE = std::size_t{1} << 14;
    std::array<std::atomic<std::uint64_t>, SIZE> keys{};
};
inline bool isBusy(const BusyNodes& busy, std::uint64_t key) {
    return busy.keys[key & (BusyNodes::SIZE - 1)].load(std::memory_order_relaxed) == key;
}
// Marks a node busy for as long as it is searched, unless another node holds its place.
struct BusyMark {
    std::atomic<std::uint64_t>* slot = nullptr;
    BusyMark(BusyNodes* busy, std::uint64_t key) {
        if (busy == nullptr) return;
        std::uint64_t none = 0;
        std::atomic<std::uint64_t>& place = busy->keys[key & (BusyNodes::SIZE - 1)];
        if (place.compare_exchange_strong(none, key, std::memory_order_relaxed)) slot = &place;
    }
    ~BusyMark() {
        if (slot != nullptr) slot->store(0, std::memory_order_relaxed);
    }
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;
};

// The settings the search reads, as one value: a helper's context copies its main context's.
struct SearchParameters {
    int R_null_move = 3;          // depth reduction of the null-move search
    int easy_move_delta = 200;    // lead over every other move that makes a move easy
    int fail_low_threshold = 50;  // score drop that extends the search time
    SearchTechniques techniques;  // the engine's own search unless the stronger one is set
};

// Everything one search reads and writes besides its position and the shared transposition
// table. A context outlives its searches: the killers, the pawn table and the counters carry
// over from one search to the next, as the engine's one searcher has always had them.
struct SearchContext {
    explicit SearchContext(TranspositionTable& table) : tt(table) {}
    SearchContext(const SearchContext&) = delete;
    SearchContext& operator=(const SearchContext&) = delete;

    TranspositionTable& tt;               // shared by every search
    PawnTable pawns;                      // this context's own pawn hash table
    KillerTable killerMoves{};
    // Nodes entered past the stop test; only this context's thread writes it, others may read it.
    std::atomic<std::uint64_t> nodeCount{0};
    std::atomic<bool> stopSearch{false};  // asks the search to return
    // The interface asked for the move now: the foreground search stops at its next clock reading.
    std::atomic<bool> moveNow{false};
    // A background search stops (as by stopSearch) once it has entered this many nodes.
    std::uint64_t nodeLimit = UINT64_MAX;
    // The last iteration the running deepening completed, for a session that times it from
    // outside; that session clears it before the search starts.
    std::atomic<int> completedIterations{0};
    bool searchInBackground = false;      // pondering, analysis or bench: no clock test
    std::uint8_t currentIteration = 0;    // foreground iteration; the clock is read from 2 on
    std::int32_t timeCheckCountdown = 1;  // nodes until the next clock reading
    double searchDeadline = 0.0;          // wall-clock time the foreground search stops at
    double easyMoveDeadline = 0.0;        // the deadline an easy move gets
    double failLowDeadline = 0.0;         // the deadline a falling score gets
    // Where set, the root searches only these of its moves (the interface chose them). The
    // caller sets the root's table entry aside meanwhile: the root must not begin with a move
    // the table holds from before, nor leave its restricted result to later searches.
    const MoveList* rootMoves = nullptr;
    // The principal variation last read from the table for a thinking line.
    std::array<Move, PV_LIMIT> principalVariation{};
    int principalVariationLength = 0;

    SearchParameters params;              // given by whoever owns the context

    // The threads that search beside this one, when the engine has more than one; null for a
    // context that searches alone (the helpers' own contexts among them).
    HelperPool* helpers = nullptr;
    BusyNodes* busyNodes = nullptr;  // with other threads searching: the nodes they work on
};

// Other threads store into the table during this search: a move read from it is checked before
// it is played.
inline bool tableShared(const SearchContext& ctx) { return ctx.busyNodes != nullptr; }

// One more node entered: written by the context's own thread only, so a plain increment of the
// atomic counter is enough.
inline void countNode(SearchContext& ctx) {
    ctx.nodeCount.store(ctx.nodeCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// Whether the root may search the move: any, or one of rootMoves where those are set.
inline bool rootMaySearch(const SearchContext& ctx, Move m) {
    return ctx.rootMoves == nullptr || listHolds(*ctx.rootMoves, m);
}

int alphaBeta(SearchContext& ctx, Position& pos, int alpha, int beta, int depth, int ply, bool allowNull);
