// models.cpp - the two objects that turn in front of the tunnel.
//
// Both are in the Model format (see effects/model.h): face count F, vertex
// count V, V vertices of three signed bytes (x, y, z in model units, about 4
// units a screen column), then F faces of four bytes (vertex numbers p, q, r
// and the shade ramp 0, 1 or 2).  The vertex bytes are written as unsigned
// bytes; a negative coordinate c is stored as 256 + c (N() below).
#include "data/data.h"

namespace {

// A signed model coordinate as the byte that stores it (two's complement).
constexpr uint8_t N(int c) { return uint8_t(c & 0xFF); }

}  // namespace

// A flat spiky body: five spike tips on an arc at z = 0 (vertices 0..4), a
// ring of five base points at z = -12 (5..9) and another at z = +12
// (10..14), a point below the spikes closing the -z side (15) and a centre
// point closing the +z side (16).  Face 17 names vertex 6 twice and so
// paints as a thin line.  2 + 3*17 + 4*30 = 173 bytes.
// clang-format off
extern const uint8_t SpikedModel[173] = {
    30, 17,
    // spike tips
    54, 54, 0,   36, 78, 0,   N(-18), 90, 0,   N(-54), 72, 0,   N(-90), 6, 0,
    // ring at z = -12
    42, 0, N(-12),   24, 6, N(-12),   6, 18, N(-12),   N(-18), 18, N(-12),
    N(-36), N(-24), N(-12),
    // ring at z = +12
    30, 0, 12,   12, 12, 12,   N(-6), 18, 12,   N(-18), N(-6), 12,   N(-12), N(-42), 12,
    // the -z closing point and the +z centre
    12, N(-72), N(-18),   0, N(-12), 18,
    // faces 0..7
    0, 5, 10, 2,   0, 6, 10, 1,   0, 5, 6, 0,    1, 6, 11, 2,
    1, 7, 11, 1,   1, 6, 7, 0,    2, 7, 12, 2,   2, 8, 12, 1,
    // faces 8..15
    2, 7, 8, 0,    3, 8, 13, 2,   3, 9, 13, 1,   3, 8, 9, 0,
    4, 9, 14, 2,   4, 15, 14, 1,  4, 9, 15, 0,   5, 10, 16, 2,
    // faces 16..23
    10, 6, 16, 1,  6, 11, 6, 2,   11, 7, 16, 1,  7, 12, 16, 2,
    12, 8, 16, 1,  8, 13, 16, 2,  13, 9, 16, 1,  9, 14, 16, 2,
    // faces 24..29
    14, 15, 16, 1,  15, 5, 16, 2,  5, 6, 15, 0,   6, 7, 15, 0,
    7, 8, 15, 0,    8, 9, 15, 0,
};
// clang-format on

// A twisted block 126 units long in x: the end at x = -63 is 94 high and
// 126 deep, the end at x = +63 is 126 high and 94 deep.  Two triangles a
// side: the ends use ramp 1, the z sides ramp 0, the y sides ramp 2.
// 2 + 3*8 + 4*12 = 74 bytes.
// clang-format off
extern const uint8_t BoxModel[74] = {
    12, 8,
    // the end at x = -63
    N(-63), 47, 63,   N(-63), N(-47), 63,   N(-63), N(-47), N(-63),   N(-63), 47, N(-63),
    // the end at x = +63
    63, 63, 47,   63, N(-63), 47,   63, N(-63), N(-47),   63, 63, N(-47),
    // faces 0..5
    0, 1, 2, 1,   4, 5, 6, 1,   1, 5, 4, 0,   6, 2, 3, 0,   0, 3, 2, 1,   4, 7, 6, 1,
    // faces 6..11
    0, 4, 1, 0,   7, 3, 6, 0,   1, 5, 2, 2,   0, 4, 7, 2,   6, 2, 5, 2,   3, 0, 7, 2,
};
// clang-format on
