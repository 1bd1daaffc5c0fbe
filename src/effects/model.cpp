// model.cpp - the current model and its rotation and projection.
//
// load_model points at a Model item's vertices in place and copies its
// faces; transform_model turns every vertex about z, then y, then x with
// the sine table and projects it in parallel onto the text screen: about 4
// model units a column and 8 a row, around row 12, column 40.  All of it is
// 16-bit integer arithmetic: products of 8-bit values, wrapping sums and
// arithmetic right shifts, which round toward minus infinity.
#include "effects/model.h"

#include "data/data.h"

uint8_t face_count;
uint8_t vertex_count;
const int8_t* model_vertices;
uint8_t FaceTable[MaxModelItems][4];
int8_t vertex_column[MaxModelItems];
int8_t vertex_row[MaxModelItems];
int8_t vertex_depth[MaxModelItems];
uint8_t vertex_shade[MaxModelItems];

namespace {

constexpr int16_t CentreColumn = 40;  // screen column of the model's origin
constexpr int16_t CentreRow = 12;     // canvas row of the model's origin
constexpr int16_t ShadeDepth = 48;    // depth -48 gets shade 0
constexpr uint8_t BrightestShade = 15;

// cos(a) from the sine table: a quarter turn (64 steps) further on.
int16_t cosine(uint8_t a) { return SineTable[uint8_t(a + 64)]; }
int16_t sine(uint8_t a) { return SineTable[a]; }

// (a*ca + b*sb) >> shift in signed 16-bit arithmetic: each product and the
// sum wrap at 16 bits, and the shift is arithmetic (toward minus infinity).
int16_t turn_sum(int16_t a, int16_t ca, int16_t b, int16_t sb, int shift) {
  int16_t sum = int16_t(int16_t(a * ca) + int16_t(b * sb));
  return int16_t(sum >> shift);
}

// (a*ca - b*sb) >> shift, the same way.
int16_t turn_difference(int16_t a, int16_t ca, int16_t b, int16_t sb, int shift) {
  int16_t difference = int16_t(int16_t(a * ca) - int16_t(b * sb));
  return int16_t(difference >> shift);
}

// Shade 0..15 for a depth: |depth + 48| / 4 (rounded down), at most 15.
uint8_t depth_shade(int16_t depth) {
  int16_t lifted = int16_t(depth + ShadeDepth);
  if (lifted < 0) lifted = int16_t(-lifted);
  int16_t shade = int16_t(lifted >> 2);
  return shade > BrightestShade ? BrightestShade : uint8_t(shade);
}

}  // namespace

// Makes model current: its counts, a pointer to its vertex list (read in
// place from then on) and a copy of its 4*F face bytes into FaceTable.  The
// item is trusted: F and V at most 30, vertex numbers below V.  The last
// pass's per-vertex results are left as they are.
void load_model(const uint8_t* model) {
  face_count = model[0];
  vertex_count = model[1];
  model_vertices = reinterpret_cast<const int8_t*>(model + 2);
  const uint8_t* faces = model + 2 + 3 * vertex_count;
  for (uint16_t f = 0; f < face_count; ++f)
    for (uint16_t b = 0; b < 4; ++b) FaceTable[f][b] = faces[4 * f + b];
}

// Turns every vertex of the current model by alpha about the z axis, beta
// about y and gamma about x (angles in 256ths of a turn; the x turn shifts
// by 8 instead of 7 and so halves y and z), then stores its screen column,
// canvas row (-1..24 for the embedded models), depth (larger is nearer) and
// shade 0..15, each in 8 bits.  With no model loaded nothing is stored.
void transform_model(uint8_t alpha, uint8_t beta, uint8_t gamma) {
  const int16_t ca = cosine(alpha), sa = sine(alpha);
  const int16_t cb = cosine(beta), sb = sine(beta);
  const int16_t cc = cosine(gamma), sc = sine(gamma);
  for (uint16_t i = 0; i < vertex_count; ++i) {
    const int16_t x = model_vertices[3 * i];
    const int16_t y = model_vertices[3 * i + 1];
    const int16_t z = model_vertices[3 * i + 2];
    const int16_t x1 = turn_sum(x, ca, y, sa, 7);
    const int16_t y1 = turn_difference(y, ca, x, sa, 7);
    const int16_t x2 = turn_sum(x1, cb, z, sb, 7);
    const int16_t z2 = turn_difference(z, cb, x1, sb, 7);
    const int16_t z3 = turn_sum(z2, cc, y1, sc, 8);
    const int16_t y3 = turn_difference(y1, cc, z2, sc, 8);
    vertex_column[i] = int8_t((x2 >> 2) + CentreColumn);
    vertex_row[i] = int8_t((y3 >> 2) + CentreRow);
    vertex_depth[i] = int8_t(z3);
    vertex_shade[i] = depth_shade(z3);
  }
}
