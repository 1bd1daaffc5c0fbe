// painter.cpp - depth sort and triangle painting.
//
// A triangle is split at its middle vertex (by row): the upper part runs
// edge A from the top vertex to the middle one and edge B from the top to
// the bottom; the lower part turns edge A toward the bottom vertex and
// carries on from where both edges stood.  The rows from the top vertex to
// the one above the bottom vertex are painted.  Every sum wraps at 16 bits
// and every division is a signed 16-bit one that truncates toward zero.
#include "effects/painter.h"

#include "data/data.h"
#include "effects/model.h"
#include "screen/text_screen.h"

namespace {

constexpr int16_t CanvasColumns = 80;
constexpr int16_t CanvasRows = 24;  // rows 0..23; row 24 has no canvas

// A vertex as the painter orders them: column, row, shade.
struct Corner {
  int8_t x, y;
  uint8_t s;
};

// The 8.8 value of a whole number u (u * 256, wrapping at 16 bits).
int16_t fixed(int16_t u) { return int16_t(u * 256); }

// The per-row increment of an edge from u0 at row y0 to u1 at row y1 in
// 8.8: ((u1 - u0) * 256) / (y1 - y0), truncated toward zero.  y1 > y0.
int16_t edge_step(int16_t u0, int16_t u1, int16_t y0, int16_t y1) {
  int16_t rise = fixed(int16_t(u1 - u0));
  int16_t rows = int16_t(y1 - y0);
  return int16_t(rise / rows);
}

// Exchanges a and b when a lies on a lower row than b (strictly).
void order_pair(Corner* a, Corner* b) {
  if (a->y > b->y) {
    Corner t = *a;
    *a = *b;
    *b = t;
  }
}

// Sorts count entries into ascending order of key, keeping entries with
// equal keys in their order (insertion sort; count is at most 30).
void sort_depths(DepthKey* entries, uint16_t count) {
  for (uint16_t i = 1; i < count; ++i) {
    DepthKey moving = entries[i];
    uint16_t j = i;
    while (j > 0 && compare_depth(&entries[j - 1], &moving) > 0) {
      entries[j] = entries[j - 1];
      --j;
    }
    entries[j] = moving;
  }
}

}  // namespace

// The sort's comparison: first key minus second key (negative, zero or
// positive).  Keys are sums of three 8-bit depths, so it never wraps.
int16_t compare_depth(const DepthKey* first, const DepthKey* second) {
  return int16_t(first->key - second->key);
}

// Sorts the current model's faces by depth sum, ascending and stable, and
// paints them in that order with their vertices' columns, rows and shades.
// With face_count 0 nothing is painted.
void draw_model() {
  DepthKey entries[MaxModelItems];
  for (uint16_t i = 0; i < face_count; ++i) {
    const uint8_t* face = FaceTable[i];
    entries[i].key = int16_t(vertex_depth[face[0]] + vertex_depth[face[1]] + vertex_depth[face[2]]);
    entries[i].face = i;
  }
  sort_depths(entries, face_count);
  for (uint16_t i = 0; i < face_count; ++i) {
    const uint8_t* face = FaceTable[entries[i].face];
    const uint8_t p = face[0], q = face[1], r = face[2];
    draw_triangle(vertex_column[p], vertex_row[p], vertex_column[q], vertex_row[q],
                  vertex_column[r], vertex_row[r], vertex_shade[p], vertex_shade[q],
                  vertex_shade[r], face[3]);
  }
}

// Paints the triangle (x0, y0), (x1, y1), (x2, y2) with shades s0..s2 from
// ramp 0..2.  A triangle that is one column wide has its second vertex moved
// one column right, one that is one row high its second vertex moved one row
// down, so that every face paints something; then the vertices are ordered
// by row (stable) and the two halves are walked.  The bottom vertex's row is
// not painted.
void draw_triangle(int8_t x0, int8_t y0, int8_t x1, int8_t y1, int8_t x2, int8_t y2, uint8_t s0,
                   uint8_t s1, uint8_t s2, uint8_t ramp) {
  if (x0 == x1 && x1 == x2) x1 = int8_t(x1 + 1);
  if (y0 == y1 && y1 == y2) y1 = int8_t(y1 + 1);
  Corner v[3] = {{x0, y0, s0}, {x1, y1, s1}, {x2, y2, s2}};
  order_pair(&v[0], &v[1]);
  order_pair(&v[1], &v[2]);
  order_pair(&v[0], &v[1]);

  EdgePair e;
  if (v[0].y == v[1].y) {
    // Flat top: A runs from vertex 0 and B from vertex 1, both to vertex 2.
    e.xa = fixed(v[0].x);
    e.xb = fixed(v[1].x);
    e.sa = fixed(v[0].s);
    e.sb = fixed(v[1].s);
    e.dxa = edge_step(v[0].x, v[2].x, v[0].y, v[2].y);
    e.dsa = edge_step(v[0].s, v[2].s, v[0].y, v[2].y);
    e.dxb = edge_step(v[1].x, v[2].x, v[1].y, v[2].y);
    e.dsb = edge_step(v[1].s, v[2].s, v[1].y, v[2].y);
    walk_edges(&e, v[0].y, uint8_t(v[2].y - v[0].y), ramp);
    return;
  }
  // Both edges leave vertex 0: A toward vertex 1, B toward vertex 2.
  e.xa = e.xb = fixed(v[0].x);
  e.sa = e.sb = fixed(v[0].s);
  e.dxa = edge_step(v[0].x, v[1].x, v[0].y, v[1].y);
  e.dsa = edge_step(v[0].s, v[1].s, v[0].y, v[1].y);
  e.dxb = edge_step(v[0].x, v[2].x, v[0].y, v[2].y);
  e.dsb = edge_step(v[0].s, v[2].s, v[0].y, v[2].y);
  walk_edges(&e, v[0].y, uint8_t(v[1].y - v[0].y), ramp);
  if (v[1].y == v[2].y) return;
  // Edge A turns toward vertex 2 from where it stands (not from vertex 1).
  e.dxa = edge_step(v[1].x, v[2].x, v[1].y, v[2].y);
  e.dsa = edge_step(v[1].s, v[2].s, v[1].y, v[2].y);
  walk_edges(&e, v[1].y, uint8_t(v[2].y - v[1].y), ramp);
}

// Paints count rows starting at row, one row lower each time (the row
// number wraps at 8 bits), each between the current edges; a row outside
// the canvas (above 0 or below 23) is skipped but the edges still step.
// The edges are carried in locals and written back once at the end: the
// painted bytes may alias anything, so stepping *e in place would reload
// and store all eight words on every row.
void walk_edges(EdgePair* e, int8_t row, uint8_t count, uint8_t ramp) {
  const uint8_t* colours = ShadeRamps[ramp];
  int16_t xa = e->xa, xb = e->xb, sa = e->sa, sb = e->sb;
  const int16_t dxa = e->dxa, dxb = e->dxb, dsa = e->dsa, dsb = e->dsb;
  for (uint8_t n = 0; n < count; ++n) {
    if (row >= 0 && row < CanvasRows)
      fill_span(EffectCanvas + CanvasColumns * row, colours, xa, xb, sa, sb);
    xa = int16_t(xa + dxa);
    xb = int16_t(xb + dxb);
    sa = int16_t(sa + dsa);
    sb = int16_t(sb + dsb);
    row = int8_t(row + 1);
  }
  e->xa = xa;
  e->xb = xb;
  e->sa = sa;
  e->sb = sb;
}

// Paints the cells from the whole part of the smaller 8.8 column to that of
// the larger (compared unsigned; on a tie edge B's end counts as the left
// one), n cells in all.  The shade starts at the left end's and steps by
// (right shade - left shade) / n, so the last cell falls one step short of
// the right end's shade; the high byte of the running 8.8 shade indexes the
// ramp.
void fill_span(uint8_t* row, const uint8_t* ramp, int16_t xa, int16_t xb, int16_t sa, int16_t sb) {
  if (!(uint16_t(xa) < uint16_t(xb))) {
    int16_t t = xa;
    xa = xb;
    xb = t;
    t = sa;
    sa = sb;
    sb = t;
  }
  const uint16_t left = uint16_t(xa) >> 8;
  const uint16_t right = uint16_t(xb) >> 8;
  const int16_t cells = int16_t(right - left + 1);
  const int16_t step = int16_t(int16_t(sb - sa) / cells);
  // The 8.8 shade rides in the top half of a 32-bit sum: the sum wraps at
  // 32 bits exactly where the shade wraps at 16, and its top byte is the
  // shade's whole part, the ramp index, with no masking.
  uint32_t shade = uint32_t(uint16_t(sa)) << 16;
  const uint32_t shade_step = uint32_t(uint16_t(step)) << 16;
  uint8_t* cell = row + left;
  uint8_t* const end = cell + cells;  // cells >= 1: left <= right
  while (cell != end) {
    *cell++ = ramp[shade >> 24];
    shade += shade_step;
  }
}
