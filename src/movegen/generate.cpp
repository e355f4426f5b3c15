#include "movegen/generate.h"

#include "movegen/attacks.h"

constexpr Bitboard RANK_1 = 0xFFULL;
constexpr Bitboard RANK_2 = 0xFF00ULL;
constexpr Bitboard RANK_3 = 0xFF0000ULL;
constexpr Bitboard RANK_6 = 0xFF0000000000ULL;
constexpr Bitboard RANK_7 = 0xFF000000000000ULL;
constexpr Bitboard RANK_8 = 0xFF00000000000000ULL;
constexpr Bitboard LAST_RANKS = RANK_1 | RANK_8;
constexpr Bitboard NOT_FILE_A = ~0x0101010101010101ULL;
constexpr Bitboard NOT_FILE_H = ~0x8080808080808080ULL;

// Promotion kinds in the order a push lists them, and in the order a capture does.
constexpr int pushPromotions[4] = {QUEEN, BISHOP, ROOK, KNIGHT};
constexpr int capturePromotions[4] = {QUEEN, BISHOP, KNIGHT, ROOK};

// The en-passant target the side to move may really take on: it stands on the rank the enemy
// pawn passed, is empty, and that pawn stands in front of it. A damaged set-up fails this and
// so never lets a capture remove a pawn that is not there.
template <int Side>
static inline Bitboard takeableEnPassant(const Position& pos, Bitboard empty) {
    const Bitboard target = pos.board_desc[EN_PASS_SQUARE] & (Side == WHITE ? RANK_6 : RANK_3) & empty;
    const Bitboard victim = Side == WHITE ? target >> 8 : target << 8;
    return victim & pos.board_desc[Side == WHITE ? BP : WP] ? target & (0 - target) : 0;
}

// A castling right is used only while its king and rook stand on their initial squares, so a
// right left standing in a damaged set-up never moves a piece that is not there.
template <int Side>
static inline bool canCastle(const Position& pos, int side) {
    const Castling& c = pos.castling.castlings[Side][side];
    constexpr int base = Side == WHITE ? WK : BK;
    return (pos.castle_flags & castlingRight(Side, side)) && (pos.board_desc[base + KING] & squareBit(c.kingFrom)) &&
           (pos.board_desc[base + ROOK] & squareBit(c.rookFrom)) && !(pos.board_desc[All_idx] & c.mustBeEmpty) &&
           !anyAttackedBy(pos.board_desc, c.kingPath, Side ^ 1);
}

// Where the generator puts its moves: appended to a list in their order...
struct ListSink {
    MoveList& list;
    Bitboard countedWhole(Bitboard) const { return 0; }  // a list counts nothing whole
    void addCount(std::uint64_t) {}
    void add(Move m) { list.add(m); }
    // the count kept in a register while the moves are written, as add would leave it
    void addTargets(Square from, int piece, int kind, Bitboard targets) {
        const Move fromPieceKind = makeMoveValue(from, 0, piece, kind);
        std::uint32_t count = list.count;
        for (; targets; targets &= targets - 1)
            if (count < MAX_MOVES) list.moves[count++] = fromPieceKind | Move(__builtin_ctzll(targets)) << 6;
        list.count = count;
    }
};

// ...or counted, with the test applied only to the moves of the tested squares and to en
// passant: a set of targets from any other square counts whole.
struct CountSink {
    Position& pos;
    Bitboard tested;
    MoveTest test;
    std::uint64_t total = 0;
    Bitboard countedWhole(Bitboard pieces) const { return pieces & ~tested; }
    void addCount(std::uint64_t moves) { total += moves; }
    void add(Move m) {
        total += (squareBit(moveFrom(m)) & tested) || moveKind(m) == EN_PASSANT ? test(pos, m) : 1;
    }
    void addTargets(Square from, int piece, int kind, Bitboard targets) {
        if (!(squareBit(from) & tested)) {
            total += popCount(targets);
            return;
        }
        for (; targets; targets &= targets - 1)
            total += test(pos, makeMoveValue(from, __builtin_ctzll(targets), piece, kind));
    }
};

// Gives the moves of the side to move to the sink in the fixed order; WithQuiets false leaves
// only the captures, en passant and queen promotions.
template <int Side, bool WithQuiets, class Sink>
static void generate(const Position& pos, Sink& list) {
    constexpr int base = Side == WHITE ? WK : BK;
    constexpr int king = base + KING, queen = base + QUEEN, bishop = base + BISHOP;
    constexpr int knight = base + KNIGHT, rook = base + ROOK, pawn = base + PAWN;
    const Bitboard empty = ~pos.board_desc[All_idx];
    const Bitboard enemy = pos.board_desc[Side == WHITE ? BLACK_OCCUPIED_idx : WHITE_OCCUPIED_idx];

    const auto addTargets = [&](Square from, int piece, Bitboard attacks) {
        if constexpr (WithQuiets) list.addTargets(from, piece, QUIET, attacks & empty);
        list.addTargets(from, piece, CAPTURE, attacks & enemy);
    };

    for (Bitboard b = pos.board_desc[knight]; b; b &= b - 1) {
        const Square s = __builtin_ctzll(b);
        addTargets(s, knight, knightAttacks[s]);
    }

    if constexpr (WithQuiets)
        for (int side : {KING_SIDE, QUEEN_SIDE})
            if (canCastle<Side>(pos, side)) list.add(castlingMove(pos.castling.castlings[Side][side], Side, side));

    for (Bitboard b = pos.board_desc[rook]; b; b &= b - 1) {
        const Square s = __builtin_ctzll(b);
        addTargets(s, rook, rookAttacks(pos.board_desc, s));
    }
    for (Bitboard b = pos.board_desc[bishop]; b; b &= b - 1) {
        const Square s = __builtin_ctzll(b);
        addTargets(s, bishop, bishopAttacks(pos.board_desc, s));
    }
    for (Bitboard b = pos.board_desc[queen]; b; b &= b - 1) {
        const Square s = __builtin_ctzll(b);
        addTargets(s, queen, rookAttacks(pos.board_desc, s) | bishopAttacks(pos.board_desc, s));
    }

    const Bitboard enPassant = takeableEnPassant<Side>(pos, empty);
    constexpr Bitboard initialRank = Side == WHITE ? RANK_2 : RANK_7;
    // The pawns whose moves a count takes whole are counted as sets, a promotion four times;
    // their en-passant captures are still given one by one, to be tested.
    const Bitboard wholePawns = WithQuiets ? list.countedWhole(pos.board_desc[pawn]) : 0;
    if (wholePawns) {
        const Bitboard one = (Side == WHITE ? wholePawns << 8 : wholePawns >> 8) & empty;
        const Bitboard two = (Side == WHITE ? (one & RANK_3) << 8 : (one & RANK_6) >> 8) & empty;
        const Bitboard west = Side == WHITE ? (wholePawns & NOT_FILE_A) << 7 : (wholePawns & NOT_FILE_A) >> 9;
        const Bitboard east = Side == WHITE ? (wholePawns & NOT_FILE_H) << 9 : (wholePawns & NOT_FILE_H) >> 7;
        const Bitboard takes[2] = {west & enemy, east & enemy};
        std::uint64_t moves = popCount(one & ~LAST_RANKS) + 4 * popCount(one & LAST_RANKS) + popCount(two);
        for (const Bitboard t : takes) moves += popCount(t & ~LAST_RANKS) + 4 * popCount(t & LAST_RANKS);
        list.addCount(moves);
        if (enPassant)
            for (Bitboard b = wholePawns & pawnAttacks[Side ^ 1][__builtin_ctzll(enPassant)]; b; b &= b - 1)
                list.add(makeMoveValue(__builtin_ctzll(b), __builtin_ctzll(enPassant), pawn, EN_PASSANT));
    }
    for (Bitboard b = pos.board_desc[pawn] & ~wholePawns; b; b &= b - 1) {
        const Square s = __builtin_ctzll(b);
        const Bitboard push = pawnPush[Side][s] & empty;
        if (push) {
            const Square to = __builtin_ctzll(push);
            if (push & LAST_RANKS) {
                if constexpr (WithQuiets)
                    for (int promotion : pushPromotions) list.add(makeMoveValue(s, to, pawn, PROMOTION, promotion));
                else
                    list.add(makeMoveValue(s, to, pawn, PROMOTION, QUEEN));
            } else if constexpr (WithQuiets) {
                list.add(makeMoveValue(s, to, pawn, QUIET));
                const Bitboard twoAhead = pawnDoublePush[Side][s] & empty;
                if ((squareBit(s) & initialRank) && twoAhead)
                    list.add(makeMoveValue(s, __builtin_ctzll(twoAhead), pawn, QUIET));
            }
        }
        const Bitboard attacks = pawnAttacks[Side][s];
        const Bitboard captures = attacks & enemy;
        if (captures) {
            if (attacks & LAST_RANKS) {
                for (Bitboard c = captures; c; c &= c - 1) {
                    const Square to = __builtin_ctzll(c);
                    if constexpr (WithQuiets)
                        for (int promotion : capturePromotions)
                            list.add(makeMoveValue(s, to, pawn, CAPTURE_PROMOTION, promotion));
                    else
                        list.add(makeMoveValue(s, to, pawn, CAPTURE_PROMOTION, QUEEN));
                }
            } else {
                list.addTargets(s, pawn, CAPTURE, captures);
            }
        }
        if (attacks & enPassant) list.add(makeMoveValue(s, __builtin_ctzll(enPassant), pawn, EN_PASSANT));
    }

    // An empty king layer (a set-up without this king) gives no king moves.
    for (Bitboard b = pos.board_desc[king]; b; b &= b - 1) {
        const Square s = __builtin_ctzll(b);
        addTargets(s, king, kingAttacks[s]);
    }
}

template <bool WithQuiets, class Sink>
static void generateFor(const Position& pos, Sink& sink) {
    if (pos.moving_side == WHITE)
        generate<WHITE, WithQuiets>(pos, sink);
    else
        generate<BLACK, WithQuiets>(pos, sink);
}

void generateMoves(const Position& pos, MoveList& list) {
    ListSink sink{list};
    generateFor<true>(pos, sink);
}

void generateCaptures(const Position& pos, MoveList& list) {
    ListSink sink{list};
    generateFor<false>(pos, sink);
}

std::uint64_t countMoves(Position& pos, Bitboard tested, MoveTest test) {
    CountSink sink{pos, tested, test};
    generateFor<true>(pos, sink);
    return sink.total;
}

bool generateMoveVector(const Position& pos, std::vector<Move>& out) {
    out.clear();
    // Every own piece is tested against the enemy king before its moves would be listed, so the
    // vector is refused exactly when the side to move attacks that king at all.
    if (moverInCheck(pos)) return false;
    MoveList list;
    generateMoves(pos, list);
    out.assign(list.moves, list.moves + list.count);
    return true;
}

namespace {

template <int Side>
bool isGeneratedMoveOf(const Position& pos, Move m) {
    constexpr int base = Side == WHITE ? WK : BK;
    const Square from = moveFrom(m), to = moveTo(m);
    const int piece = movePiece(m), kind = moveKind(m), promotion = movePromotion(m);
    if (piece < base || piece > base + PAWN || !(pos.board_desc[piece] & squareBit(from))) return false;
    const Bitboard empty = ~pos.board_desc[All_idx];
    const Bitboard enemy = pos.board_desc[Side == WHITE ? BLACK_OCCUPIED_idx : WHITE_OCCUPIED_idx];
    const Bitboard target = squareBit(to);

    if (kind == KING_CASTLE || kind == QUEEN_CASTLE) {
        const int side = kind == KING_CASTLE ? KING_SIDE : QUEEN_SIDE;
        return promotion == 0 && m == castlingMove(pos.castling.castlings[Side][side], Side, side) &&
               canCastle<Side>(pos, side);
    }

    const auto promotionOf = [&](const int (&kinds)[4]) {
        for (int k : kinds)
            if (k == promotion) return true;
        return false;
    };
    if (piece == base + PAWN) {
        const Bitboard push = pawnPush[Side][from] & empty;
        const Bitboard captures = pawnAttacks[Side][from] & enemy;
        switch (kind) {
            case QUIET: {
                if (promotion != 0 || (target & LAST_RANKS)) return false;
                const bool initial = squareBit(from) & (Side == WHITE ? RANK_2 : RANK_7);
                return (push & target) || (push && initial && (pawnDoublePush[Side][from] & empty & target));
            }
            case PROMOTION: return (push & target & LAST_RANKS) && promotionOf(pushPromotions);
            case CAPTURE: return promotion == 0 && (captures & target & ~LAST_RANKS);
            case CAPTURE_PROMOTION: return (captures & target & LAST_RANKS) && promotionOf(capturePromotions);
            case EN_PASSANT:
                return promotion == 0 && (pawnAttacks[Side][from] & takeableEnPassant<Side>(pos, empty) & target);
            default: return false;
        }
    }

    if (promotion != 0 || (kind != QUIET && kind != CAPTURE)) return false;
    Bitboard attacks = 0;
    switch (kindOf(piece)) {
        case KING: attacks = kingAttacks[from]; break;
        case KNIGHT: attacks = knightAttacks[from]; break;
        case ROOK: attacks = rookAttacks(pos.board_desc, from); break;
        case BISHOP: attacks = bishopAttacks(pos.board_desc, from); break;
        default: attacks = queenAttacks(pos.board_desc, from); break;
    }
    return attacks & target & (kind == QUIET ? empty : enemy);
}

}  // namespace

bool isGeneratedMove(const Position& pos, Move m) {
    m = moveBits(m);
    return pos.moving_side == WHITE ? isGeneratedMoveOf<WHITE>(pos, m) : isGeneratedMoveOf<BLACK>(pos, m);
}
