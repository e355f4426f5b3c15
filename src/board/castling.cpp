/*
 * Builds a game's castling squares, kept rights and key terms from its king and rook squares.
 */
#include "board/castling.h"

#include "board/random.h"

CastlingSetup castlingSetup(const Square (&kings)[2], const Square (&rooks)[2][2]) {
    CastlingSetup setup;
    // Drops the default corner masks, since the castling rooks may stand elsewhere.
    setup.rightsKept.fill(0xFF);
    const CastlingSetup orthodox;
    for (int colour : {BLACK, WHITE})
        for (int side : {KING_SIDE, QUEEN_SIDE}) {
            const Square rook = rooks[colour][side];
            if (rook < 0) continue;
            const int right = castlingRight(colour, side);
            setup.castlings[colour][side] = makeCastling(kings[colour], rook, side);
            setup.rightsKept[rook] &= std::uint8_t(~right);
            if (rook == orthodox.castlings[colour][side].rookFrom) continue;
            // With white rooks on 1 and 6, flags holding both rights get both squares' keys XORed.
            for (int flags = 0; flags < 16; ++flags)
                if (flags & right) setup.rookKeys[flags] ^= castlingRookKeys[rook];
        }
    return setup;
}
