// The single process-wide position: bitboard layers, mailbox, scalars and history stacks.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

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

extern Layers board_desc;             // 12 piece layers, occupancies, rotated occupancies, en-passant bit
extern Mailbox mb;                    // piece code on each square, EMPTY when empty
extern int moving_side;               // WHITE or BLACK
extern std::uint8_t castle_flags;     // W_K_CAS_BIT | W_Q_CAS_BIT | B_K_CAS_BIT | B_Q_CAS_BIT
extern int num_halfmoves;             // plies since the last capture or pawn move
extern int num_fullmoves;             // full-move number, +1 after each black move
extern std::uint64_t hash;            // Zobrist key of the position
extern int material_balance;          // sum of pieceValue over the board, white positive

// History stacks: saved before each move, restored by unmake; set-ups never empty them, and only
// forgetOldestHistory shortens them from the bottom and clearHistory empties them.
extern Stack<Layers> board_desc_stack;
extern Stack<Mailbox> mb_stack;
extern Stack<std::uint8_t> castle_flags_stack;
extern Stack<int> halfmove_stack;
extern Stack<std::uint64_t> hash_stack;
extern Stack<int> material_stack;
extern Stack<Bitboard> ep_stack;      // en-passant layer, null moves only

char pieceChar(int piece);            // 'K'..'P' for white, 'k'..'p' for black, ' ' otherwise
int pieceFromChar(char c);            // inverse of pieceChar; EMPTY for any other character
char sideChar(int colour);            // 'W' for WHITE, 'B' otherwise
int colorOf(int piece);               // WHITE for 0..5, BLACK for 6..11, NO_COLOR otherwise
int pieceAt(Square s);                // first piece layer holding s, EMPTY if none
void rebuildMailbox();                // mb[s] = pieceAt(s) for every square
bool hasPieces();                     // side to move owns a piece other than king and pawns
Bitboard toLayout(Bitboard b, int layout);  // into the 90R/45R/45L layout (15, 16, 17)
void setInitialPosition();            // the starting position with its key; stacks untouched
void forgetOldestHistory(std::size_t entries);  // drop the oldest saved positions of every stack but ep_stack
void clearHistory();                  // empty every history stack, as at start-up
void printBoard();                    // "[current board]" ... "[/current board]"
void printbb(Bitboard b);             // 8 x 8 grid of "1 "/"0 ", rank 8 first
std::string squareName(Square s);     // "e4"
