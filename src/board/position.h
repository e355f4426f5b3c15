// The position record: bitboard layers, mailbox, scalars and history stacks, and its helpers.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "board/castling.h"
#include "board/types.h"

using Layers = std::array<Bitboard, LAYER_COUNT>;
using Mailbox = std::array<std::uint8_t, 64>;

// A growable history stack: starts at a given capacity and doubles when full; its storage never
// shrinks, so a stack trimmed at each game start stays at the size its longest games needed.
template <class T>
struct Stack {
    std::vector<T> items;
    explicit Stack(std::size_t capacity) { items.reserve(capacity); }
    void push(const T& value) { items.push_back(value); }
    T pop() { T value = items.back(); items.pop_back(); return value; }
    void popInto(T& destination) { destination = items.back(); items.pop_back(); }  // pop without a copy
    const T& top(std::size_t back = 0) const { return items[items.size() - 1 - back]; }
    std::size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
    void dropOldest(std::size_t count) { items.erase(items.begin(), items.begin() + std::min(count, size())); }
};

constexpr Mailbox emptyMailbox() {
    Mailbox box{};
    for (auto& entry : box) entry = EMPTY;
    return box;
}

// One position with its history: what a game or a search works on. Each thread that searches
// has its own.
struct alignas(64) Position {
    Layers board_desc{};              // 12 piece layers, occupancies, rotated occupancies, en-passant bit
    Mailbox mb = emptyMailbox();      // piece code on each square, EMPTY when empty
    int moving_side = WHITE;          // WHITE or BLACK
    std::uint8_t castle_flags = 0;    // W_K_CAS_BIT | W_Q_CAS_BIT | B_K_CAS_BIT | B_Q_CAS_BIT
    int num_halfmoves = 0;            // plies since the last capture or pawn move
    int num_fullmoves = 1;            // full-move number, +1 after each black move
    std::uint64_t hash = 0;           // Zobrist key of the position
    int material_balance = 0;         // sum of pieceValue over the board, white positive
    CastlingSetup castling;           // the squares of the game's castlings, set with the position
    bool chess960 = false;            // FENs are read and written with Chess960 castling fields

    // History stacks: saved before each move, restored by unmake; set-ups never empty them, and
    // only forgetOldestHistory shortens them from the bottom and clearHistory empties them. The
    // capacities are the ones the engine has always started from.
    Stack<Layers> board_desc_stack{2};
    Stack<Mailbox> mb_stack{2};
    Stack<std::uint8_t> castle_flags_stack{2};
    Stack<int> halfmove_stack{2};
    Stack<std::uint64_t> hash_stack{2};
    Stack<int> material_stack{50};
    Stack<Bitboard> ep_stack{2};      // en-passant layer, null moves only
};

// Repetition, counted on the saved keys: how often the position's key stands among the last
// `back` of them, the most recent first; counting stops at limit.
inline int keyOccurrences(const Position& pos, std::size_t back, int limit) {
    const std::uint64_t* top = pos.hash_stack.items.data() + pos.hash_stack.size();
    int found = 0;
    for (std::size_t i = 1; i <= back && found < limit; ++i)
        if (top[-static_cast<std::ptrdiff_t>(i)] == pos.hash) ++found;
    return found;
}
// The saved keys a repetition can reach, at most `keys`: those of the num_halfmoves + 1 plies
// back. A set-up position may carry any counter; a negative one reaches no key at all.
inline std::size_t reversibleWindow(const Position& pos, std::size_t keys) {
    const long long covered = static_cast<long long>(pos.num_halfmoves) + 1;
    return covered <= 0 ? 0 : std::min<std::size_t>(keys, static_cast<std::size_t>(covered));
}

char pieceChar(int piece);            // 'K'..'P' for white, 'k'..'p' for black, ' ' otherwise
int pieceFromChar(char c);            // inverse of pieceChar; EMPTY for any other character
char sideChar(int colour);            // 'W' for WHITE, 'B' otherwise
int colorOf(int piece);               // WHITE for 0..5, BLACK for 6..11, NO_COLOR otherwise
int pieceAt(const Position& pos, Square s);  // first piece layer holding s, EMPTY if none
void rebuildMailbox(Position& pos);   // mb[s] = pieceAt(s) for every square
bool hasPieces(const Position& pos);  // side to move owns a piece other than king and pawns
Bitboard toLayout(Bitboard b, int layout);  // into the 90R/45R/45L layout (15, 16, 17)
// The starting position with its key, also Chess960's position 518; the stacks and the chess960
// mode are untouched.
void setInitialPosition(Position& pos);
// Drops the oldest saved positions of every stack but ep_stack.
void forgetOldestHistory(Position& pos, std::size_t entries);
void clearHistory(Position& pos);     // empty every history stack, as at start-up
void printBoard(const Position& pos); // "[current board]" ... "[/current board]"
void printbb(Bitboard b);             // 8 x 8 grid of "1 "/"0 ", rank 8 first
std::string squareName(Square s);     // "e4"
