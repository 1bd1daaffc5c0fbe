// painter.h - depth-sorted, Gouraud-shaded triangles into the EffectCanvas.
//
// draw_model paints the current model (effects/model.h) over whatever the
// canvas holds: faces sorted by the sum of their three vertex depths and
// painted from the smallest sum (farthest) to the largest, so nearer faces
// cover farther ones.  Faces with equal sums are painted in face order (the
// sort is stable).  Each triangle is filled row by row between two edges;
// columns and shades are carried in 8.8 fixed point (whole part in the high
// byte) and a cell's shade 0..15 picks its attribute from one of the three
// ShadeRamps.  Only canvas rows 0..23 are written; columns are not clipped,
// so vertex columns must lie within 0..79.
#pragma once

#include <cstdint>

// A sort entry: the sum of a face's three depths and the face number.
struct DepthKey {
  int16_t key;
  uint16_t face;
};

// The two edges of a triangle as walk_edges carries them: 8.8 columns xa,
// xb and 8.8 shades sa, sb of edges A and B, with their per-row increments.
struct EdgePair {
  int16_t xa, xb, dxa, dxb;
  int16_t sa, sb, dsa, dsb;
};

// first key - second key.
int16_t compare_depth(const DepthKey* first, const DepthKey* second);
// Paints the current model's faces, farthest first.
void draw_model();
// Paints one face: vertex columns X, rows Y, shades S (0..15), ramp 0..2.
void draw_triangle(int8_t x0, int8_t y0, int8_t x1, int8_t y1, int8_t x2, int8_t y2, uint8_t s0,
                   uint8_t s1, uint8_t s2, uint8_t ramp);
// Paints count rows from row downward between the edges, stepping them once
// a row; rows outside 0..23 are stepped but not painted.  The edges are
// handed back as they stand after the last row.
void walk_edges(EdgePair* edges, int8_t row, uint8_t count, uint8_t ramp);
// Paints one row segment into row (the row's first canvas cell) from the
// 8.8 column xa to xb, both end cells included, the shade running from sa
// (paired with xa) toward sb in equal 8.8 steps, through the 16-byte ramp.
void fill_span(uint8_t* row, const uint8_t* ramp, int16_t xa, int16_t xb, int16_t sa, int16_t sb);
