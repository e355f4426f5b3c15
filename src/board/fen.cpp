/*
 * Turns FEN text into a position and back, and checks that the redundant parts of a position
 * agree. setBoardFromFEN cuts the text into fields, builds the layers and castling data in local
 * variables, and writes to the position once nothing can refuse the text any more; mailbox, key
 * and material are then derived from what was written. checkConsistency recomputes the derived
 * parts and stops at the first mismatch. The lenient number readers and the word splitter work on
 * plain text and touch no position.
 */
#include "board/fen.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <string>

#include "board/output.h"
#include "board/position.h"
#include "board/random.h"
#include "board/layout.h"

namespace {

// Move counters are bumped by every move made: a set-up value far beyond any game is held
// where a game's worth of moves cannot overflow it.
constexpr int COUNTER_LIMIT = 1000000000;
int countField(std::string_view field) {
    // The clamp leaves more than a billion increments before INT_MAX: "9999999999" leaves
    // readLenientInt as 2147483647 and becomes 1000000000 here.
    return std::clamp(readLenientInt(field), -COUNTER_LIMIT, COUNTER_LIMIT);
}

// Plain comparisons make the result independent of the C locale, which std::isspace follows.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The six fields of a FEN text, split at white space; a missing field is empty.
std::array<std::string_view, 6> splitFields(std::string_view text) {
    // The fields are views into the caller's text, so they are valid only as long as its buffer
    // is.
    std::array<std::string_view, 6> fields{};
    std::size_t i = 0;
    for (auto& field : fields) {
        while (i < text.size() && isBlank(text[i])) ++i;
        // At the end of the text start equals text.size(), which substr accepts, so a missing
        // field comes out empty instead of throwing. Whatever follows the sixth field is not read.
        const std::size_t start = i;
        while (i < text.size() && !isBlank(text[i])) ++i;
        field = text.substr(start, i - start);
    }
    return fields;
}

// The placement field read into the 64 squares in FEN order (a8 first); false unless it
// describes exactly 64 squares.
bool readPlacement(std::string_view placement, std::array<int, 64>& squares) {
    std::size_t count = 0;
    // Characters that are neither digit nor letter, the '/' among them, are passed over: the total
    // of squares decides, not the length of each row.
    for (char c : placement) {
        if (isDigit(c)) {
            const std::size_t run = std::size_t(c - '0');
            // count never passes 64, so the subtraction cannot wrap. With 60 squares filled a '5'
            // is refused, since 5 > 4, before anything is written past the array.
            if (run > squares.size() - count) return false;
            for (std::size_t k = 0; k < run; ++k) squares[count++] = EMPTY;
        } else if (isLetter(c)) {
            if (count == squares.size()) return false;
            squares[count++] = pieceFromChar(c);
        }
    }
    return count == squares.size();
}

// No more men than a game can produce: beyond the initial queen, two rooks, two bishops and
// two knights every piece is a promoted pawn. This also keeps every move list within its room.
bool materialPossible(const Layers& layers, int base) {
    // Counts the pieces of a kind that must have come from pawns. Seven pawns and two queens give
    // 7 + 1 = 8 and pass; eight pawns and two queens give 9 and fail.
    const auto extra = [&](int kind, int initial) {
        const int n = popCount(layers[base + kind]);
        return n > initial ? n - initial : 0;
    };
    return popCount(layers[base + PAWN]) + extra(QUEEN, 1) + extra(ROOK, 2) + extra(BISHOP, 2) +
               extra(KNIGHT, 2) <= 8;
}

// The bit of a square named by a file letter and a rank digit, or 0 when the text names none.
Bitboard namedSquare(std::string_view text) {
    // Characters after the second are not looked at. "e3" is file 4 and rank 2, which gives bit
    // 20.
    if (text.size() < 2 || text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') return 0;
    return squareBit(makeSquare(text[0] - 'a', text[1] - '1'));
}

constexpr Bitboard RANK_1 = 0xFF;

// A colour's rank of king and rooks, and the squares of it on each side of its king.
Bitboard backRank(int colour) { return colour == WHITE ? RANK_1 : RANK_1 << 56; }
// Subtracting 1 from the king's bit sets all lower bits, which on the back rank are the files
// towards a. For a king on e1 (square 4) below is 0x0F: the queen side is 0x0F and the king side
// 0xE0. The rank is chosen by king < 8 alone, so the king has to stand on its own back rank for
// the result to mean anything.
Bitboard sideOfKing(Square king, int side) {
    const Bitboard below = squareBit(king) - 1;
    return backRank(king < 8 ? WHITE : BLACK) & (side == KING_SIDE ? ~below & ~squareBit(king) : below);
}
// The outermost of the rooks on one side of the king: the one an X-FEN K or Q names.
Square outermostRook(Bitboard rooks, int side) { return side == KING_SIDE ? 63 - __builtin_clzll(rooks) : bitScan(rooks); }

// A Chess960 castling field: K, Q, k or q for the outermost rook on that side of the king, a
// file letter (upper case for white) for the rook on that file, "-" for none. False for a field
// that names no rook on the king's back rank, two rooks on one side of a king, or any other
// character.
bool readChess960Castling(std::string_view field, const Layers& layers, std::uint8_t& flags, CastlingSetup& setup) {
    // Both arrays are indexed by colour, so black's entry stands first. A rook entry of -1 means
    // that no rook has been named for that side yet.
    const Square kings[2] = {bitScan(layers[BK]), bitScan(layers[WK])};
    Square rooks[2][2] = {{-1, -1}, {-1, -1}};
    bool fileLetters = false, sideLetters = false;
    for (char c : field) {
        if (c == '-') continue;
        // Whatever is not an upper-case letter counts as black here; a digit or other sign is then
        // refused further down.
        const int colour = c >= 'A' && c <= 'Z' ? WHITE : BLACK;
        const char letter = colour == WHITE ? char(c - 'A' + 'a') : c;
        const Square king = kings[colour];
        const Bitboard ownRooks = layers[colour == WHITE ? WR : BR] & backRank(colour);
        // This comes before sideOfKing, which takes the king to be on its back rank.
        if (!(squareBit(king) & backRank(colour))) return false;
        int side;
        Square rook;
        if (letter == 'k' || letter == 'q') {
            side = letter == 'k' ? KING_SIDE : QUEEN_SIDE;
            const Bitboard candidates = ownRooks & sideOfKing(king, side);
            // outermostRook needs a non-empty set, because __builtin_clzll(0) is undefined.
            if (!candidates) return false;
            rook = outermostRook(candidates, side);
            sideLetters = true;
        } else if (letter >= 'a' && letter <= 'h') {
            rook = makeSquare(letter - 'a', rankOf(king));
            if (!(ownRooks & squareBit(rook))) return false;
            // Rook and king never share a square, so comparing the numbers is enough: with the
            // king on f1 (5), 'B' names b1 (1) and is a queen-side rook.
            side = rook > king ? KING_SIDE : QUEEN_SIDE;
            fileLetters = true;
        } else {
            return false;
        }
        // Naming a side twice is refused even when both letters mean the same rook, as "KH" does
        // with a rook on h1.
        if (rooks[colour][side] >= 0) return false;
        rooks[colour][side] = rook;
        flags |= std::uint8_t(castlingRight(colour, side));
    }
    setup = castlingSetup(kings, rooks);
    // One K or Q among the file letters is enough to make the field count as X-FEN, and so does a
    // field without any letter.
    setup.shredderFen = fileLetters && !sideLetters;
    return true;
}

// Returns false so that a failing check can print and leave in one statement.
bool report(const std::string& message) {
    printLine("DATA CORRUPTION DETECTED: " + message);
    return false;
}

}  // namespace

// Until the assignments to pos begin, each step works on locals, which is what leaves the position
// unchanged on a false return. The history stacks are not touched at all; clearHistory does that.
bool setBoardFromFEN(Position& pos, std::string_view fen, SetUpRefusal refused) {
    const auto fields = splitFields(fen);
    std::array<int, 64> squares;
    if (!readPlacement(fields[0], squares)) return false;
    if (fields[1].empty() || (fields[1][0] != 'w' && fields[1][0] != 'b')) return false;
    const std::string_view passant = fields[3];
    // The rank of the square is not tested here; a square off the two possible ranks is reported
    // by checkConsistency.
    if (passant.empty() || (passant[0] != '-' && !namedSquare(passant))) return false;

    Layers layers{};
    // FEN starts at a8 while square 0 is a1. Flipping the three rank bits with 56 converts between
    // them: i = 0 becomes 56 (a8) and i = 63 becomes 7 (h1).
    for (int i = 0; i < 64; ++i)
        if (squares[i] != EMPTY) layers[squares[i]] |= squareBit(i ^ 56);
    // Exactly one king a side is needed before the castling code takes a king's square with
    // bitScan.
    if (popCount(layers[WK]) != 1 || popCount(layers[BK]) != 1) return false;
    if (!materialPossible(layers, WK) || !materialPossible(layers, BK)) return false;

    // The occupancies are built in order of dependence: colours from pieces, all from both
    // colours, rotated layers from all. They precede the refusal so that it sees finished layers.
    for (int piece = 0; piece < 6; ++piece) layers[WHITE_OCCUPIED_idx] |= layers[piece];
    for (int piece = 6; piece < 12; ++piece) layers[BLACK_OCCUPIED_idx] |= layers[piece];
    layers[All_idx] = layers[WHITE_OCCUPIED_idx] | layers[BLACK_OCCUPIED_idx];
    for (int layout : {All90R_idx, All45R_idx, All45L_idx}) layers[layout] = toLayout(layers[All_idx], layout);
    layers[EN_PASS_SQUARE] = passant[0] == '-' ? 0 : namedSquare(passant);
    if (refused && refused(layers, fields[1][0] == 'w' ? WHITE : BLACK)) return false;

    std::uint8_t flags = 0;
    CastlingSetup castling;
    if (pos.chess960) {
        if (!readChess960Castling(fields[2], layers, flags, castling)) return false;
    } else {
        // Other characters are ignored in this mode. The rights are taken as written, and
        // checkConsistency reports one whose king or rook is not in place.
        for (char c : fields[2]) {
            if (c == 'K') flags ^= W_K_CAS_BIT;
            if (c == 'Q') flags ^= W_Q_CAS_BIT;
            if (c == 'k') flags ^= B_K_CAS_BIT;
            if (c == 'q') flags ^= B_Q_CAS_BIT;
        }
    }

    pos.board_desc = layers;
    pos.moving_side = fields[1][0] == 'w' ? WHITE : BLACK;
    pos.castle_flags = flags;
    pos.castling = castling;
    pos.num_halfmoves = countField(fields[4]);
    pos.num_fullmoves = countField(fields[5]);
    // The order counts from here on: the mailbox is read off the new layers, the key is computed
    // from the finished position, and the material sum walks the mailbox.
    rebuildMailbox(pos);
    pos.hash = computeHash(pos);
    pos.material_balance = 0;
    for (std::uint8_t piece : pos.mb)
        if (piece != EMPTY) pos.material_balance += pieceValue[piece];

    // A failed check does not undo the set-up or change the result; it adds the FEN to the report
    // so that the text can be found.
    if (!checkConsistency(pos)) printLine(fen);
    return true;
}

// The placement is read from the mailbox, the en-passant square and the castling rooks from the
// layers, so both have to be in step.
std::string positionToFen(const Position& pos) {
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const int piece = pos.mb[makeSquare(file, rank)];
            if (piece == EMPTY) {
                ++empty;
                continue;
            }
            // A run of empty squares is written when a piece or the end of the rank closes it: a
            // lone pawn on e4 gives "4P3".
            if (empty) fen += char('0' + empty);
            empty = 0;
            fen += pieceChar(piece);
        }
        if (empty) fen += char('0' + empty);
        if (rank) fen += '/';
    }
    fen += pos.moving_side == WHITE ? " w " : " b ";
    // Remembers where the castling field starts; if the text has not grown after the loops, no
    // right was set and "-" stands in.
    const std::size_t rightsAt = fen.size();
    for (int colour : {WHITE, BLACK})
        for (int side : {KING_SIDE, QUEEN_SIDE}) {
            if (!(pos.castle_flags & castlingRight(colour, side))) continue;
            const Castling& c = pos.castling.castlings[colour][side];
            const Bitboard rooks = pos.board_desc[colour == WHITE ? WR : BR] & sideOfKing(c.kingFrom, side);
            // The test for no rooks must precede outermostRook, which cannot take an empty set.
            // With rooks on f1 and h1 and the right belonging to f1, the outermost is h1, so the
            // letter written is 'F' instead of 'K'.
            const bool named = pos.chess960 && (pos.castling.shredderFen || !rooks ||
                                                outermostRook(rooks, side) != c.rookFrom);
            const char letter = named ? char('a' + fileOf(c.rookFrom)) : side == KING_SIDE ? 'k' : 'q';
            fen += colour == WHITE ? char(letter - 'a' + 'A') : letter;
        }
    if (fen.size() == rightsAt) fen += '-';
    const Bitboard ep = pos.board_desc[EN_PASS_SQUARE];
    fen += ' ' + (ep ? squareName(bitScan(ep)) : std::string("-"));
    fen += ' ' + std::to_string(pos.num_halfmoves) + ' ' + std::to_string(pos.num_fullmoves);
    return fen;
}

// Later checks lean on earlier ones: the rotated layers are compared with an All_idx already
// proved right, and the mailbox with layers known not to overlap.
bool checkConsistency(const Position& pos) {
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            if (i != j && (pos.board_desc[i] & pos.board_desc[j]))
                return report("overlap in board_desc found. Between layers " + std::to_string(i) + " and " +
                              std::to_string(j));

    Bitboard white = 0, black = 0;
    for (int piece = 0; piece < 6; ++piece) white |= pos.board_desc[piece];
    for (int piece = 6; piece < 12; ++piece) black |= pos.board_desc[piece];
    if (pos.board_desc[WHITE_OCCUPIED_idx] != white) return report("WHITE_OCCUPIED_idx is not in sync.");
    if (pos.board_desc[BLACK_OCCUPIED_idx] != black) return report("BLACK_OCCUPIED_idx is not in sync.");
    if (pos.board_desc[All_idx] != (pos.board_desc[WHITE_OCCUPIED_idx] | pos.board_desc[BLACK_OCCUPIED_idx]))
        return report("All_idx is not in sync.");

    struct Right {
        int colour, side;
        const char* name;
        const char* kingName;
    };
    static constexpr Right rights[4] = {
        {WHITE, KING_SIDE, "W_K_CAS_BIT", "WK"},
        {WHITE, QUEEN_SIDE, "W_Q_CAS_BIT", "WK"},
        {BLACK, KING_SIDE, "B_K_CAS_BIT", "BK"},
        {BLACK, QUEEN_SIDE, "B_Q_CAS_BIT", "BK"},
    };
    for (const Right& r : rights) {
        if (!(pos.castle_flags & castlingRight(r.colour, r.side))) continue;
        const Castling& c = pos.castling.castlings[r.colour][r.side];
        const int base = r.colour == WHITE ? WK : BK;
        if (!(pos.board_desc[base + KING] & squareBit(c.kingFrom)))
            return report(std::string(r.name) + " set when " + r.kingName + " is not in starting pos.");
        if (!(pos.board_desc[base + ROOK] & squareBit(c.rookFrom)))
            return report(std::string(r.name) + " set when there is no rook to castle with.");
    }

    const Bitboard ep = pos.board_desc[EN_PASS_SQUARE];
    if (ep) {
        // The mask holds squares 16 to 23 and 40 to 47, the third and sixth ranks.
        if (!(ep & 0x0000FF0000FF0000))
            return report("EN_PASS_SQUARE is not possible (not on the two ranks in front of pawns.");
        // The pawn that just moved stands one rank beyond the passed square. With white to move
        // and e6 (44) set, a black pawn must be on e5 (36).
        const bool pawnToTake =
            pos.moving_side == WHITE ? (ep >> 8) & pos.board_desc[BP] : (ep << 8) & pos.board_desc[WP];
        if (!pawnToTake) return report("EN_PASS_SQUARE is set but no pawn to be captured.");
    }

    static constexpr const char* rotatedNames[3] = {"All90R_idx", "All45R_idx", "All45L_idx"};
    // Relies on the three layer indexes being consecutive and in the order of rotatedNames.
    for (int layout = All90R_idx; layout <= All45L_idx; ++layout)
        if (pos.board_desc[layout] != toLayout(pos.board_desc[All_idx], layout))
            return report(std::string("inconsistency between board_desc[All_idx] and board_desc[") +
                          rotatedNames[layout - All90R_idx] + "]");

    for (Square s = 0; s < 64; ++s)
        if (pos.mb[s] != pieceAt(pos, s)) return report("inconsistency between mb and BB representations.");

    // A full recomputation, which catches any drift in the key that keyAfter updates move by move.
    const std::uint64_t expected = computeHash(pos);
    if (pos.hash != expected)
        return report("hash inconsistent. (" + std::to_string(pos.hash) + " expected " + std::to_string(expected) +
                      ")");
    return true;
}

// The literal is the first argument and the text the second; an empty literal matches every line.
bool startsWith(std::string_view literal, std::string_view line) {
    return line.size() >= literal.size() && line.compare(0, literal.size(), literal) == 0;
}

int readLenientInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // Holding the value at 2147483648 after each digit keeps the next multiplication far
        // inside long long, whatever the length. That bound is one above INT_MAX so that INT_MIN
        // can still be reached: "-9999999999" gives -2147483648, and the positive case is cut to
        // INT_MAX below.
        if (value > -static_cast<long long>(INT_MIN)) value = -static_cast<long long>(INT_MIN);
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return int(value);
}

double readLenientDouble(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Counts digits on both sides of the point, so ".5" and "5." are numbers while "." and "-"
    // give 0.
    std::size_t digits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && isDigit(text[i]); ++i) ++digits;
    if (digits == 0) return 0.0;
    // An exponent counts only when digits follow it.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // Looks ahead with j and moves i only when a digit is found, so "2e+" is read as 2.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && isDigit(text[j])) {
            i = j;
            while (i < text.size() && isDigit(text[i])) ++i;
        }
    }
    // strtod needs a terminated string, which a view does not promise. Passing just the scanned
    // part also keeps out forms strtod would accept, such as "inf" or hexadecimal: "0x10" reads as
    // 0.
    const std::string number(text.substr(start, i - start));
    const double value = std::strtod(number.c_str(), nullptr);
    // strtod returns infinity on overflow; "1e999" becomes DBL_MAX, so callers get a finite
    // number.
    if (value > DBL_MAX) return DBL_MAX;
    if (value < -DBL_MAX) return -DBL_MAX;
    return value;
}

// The words are views into line and must not outlive its buffer.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
        std::size_t end = at;
        while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
        // The test fails only for white space at the end of the line, which would otherwise add an
        // empty word.
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}
