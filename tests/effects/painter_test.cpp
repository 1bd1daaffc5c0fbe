// The triangle painter and the depth sort.  The shade ramps here are coded
// (coded_ramps.cpp): ramp r, shade s paints 10h * (r + 1) + s, so every
// cell tells which ramp and shade index painted it.
#include "effects/painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "data/data.h"
#include "effects/model.h"
#include "screen/text_screen.h"

namespace {

uint8_t code(int ramp, int shade) { return uint8_t(0x10 * (ramp + 1) + shade); }
uint8_t cell(int row, int column) { return EffectCanvas[80 * row + column]; }
void clear_canvas() { std::memset(EffectCanvas, 0, sizeof EffectCanvas); }

// One painted run of a row: columns left..right.
struct Run {
  int row, left, right;
};

// The canvas holds exactly these runs in the one value given, and 0
// elsewhere.
void expect_runs(const std::vector<Run>& runs, uint8_t value) {
  uint8_t want[1920] = {};
  for (const Run& r : runs)
    for (int c = r.left; c <= r.right; ++c) want[80 * r.row + c] = value;
  for (int k = 0; k < 1920; ++k)
    ASSERT_EQ(EffectCanvas[k], want[k]) << "row " << k / 80 << " column " << k % 80;
}

struct Shape {
  const char* name;
  int x0, y0, x1, y1, x2, y2;
  std::vector<Run> runs;
};

TEST(DrawTriangle, Shapes) {
  // clang-format off
  const Shape shapes[] = {
      // Edge A turns at the middle vertex from where it stood (16.996), not
      // from the vertex (17): row 3 ends at column 16.
      {"edge A carries on", 10, 0, 17, 3, 10, 6, {{0, 10, 10}, {1, 10, 12}, {2, 10, 14}, {3, 10, 16}, {4, 10, 14}, {5, 10, 12}}},
      // Three vertices in one row: the second moves one row down, and the
      // single row is painted from end to end.
      {"one row", 10, 7, 20, 7, 30, 7, {{7, 10, 30}}},
      // Three vertices in one column: the second moves one column right.
      {"one column", 15, 2, 15, 6, 15, 10,
       {{2, 15, 15}, {3, 15, 15}, {4, 15, 15}, {5, 15, 15}, {6, 15, 16}, {7, 15, 15}, {8, 15, 15}, {9, 15, 15}}},
      // A repeated vertex: one cell a row along the line, down to the row
      // above the lower vertex, two columns apart.
      {"repeated vertex", 10, 3, 20, 8, 10, 3, {{3, 10, 10}, {4, 12, 12}, {5, 14, 14}, {6, 16, 16}, {7, 18, 18}}},
      // Rows above 0 are stepped over, not painted.
      {"above the top", 10, -2, 30, -2, 20, 2, {{0, 15, 25}, {1, 17, 22}}},
      // Rows below 23 are not painted (row 24 has no canvas).
      {"below the bottom", 20, 21, 10, 26, 30, 26, {{21, 20, 20}, {22, 18, 22}, {23, 16, 24}}},
      // Any order of the vertices gives the same triangle.
      {"vertices in another order", 30, 26, 10, 26, 20, 21, {{21, 20, 20}, {22, 18, 22}, {23, 16, 24}}},
  };
  // clang-format on
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    clear_canvas();
    draw_triangle(int8_t(s.x0), int8_t(s.y0), int8_t(s.x1), int8_t(s.y1), int8_t(s.x2),
                  int8_t(s.y2), 5, 5, 5, 2);
    expect_runs(s.runs, code(2, 5));
  }
}

// Rows 5, 9 and 12, passed bottom vertex first, with shades 0, 15 and 0 at
// the top, middle and bottom vertex: rows 5 to 11 are painted, each row
// starting at the shade of edge B (0) and stepping toward edge A's shade by
// (shade A - shade B) / cells, truncated.  Worked out by hand.
TEST(DrawTriangle, RowsFiveNineTwelveWithShades) {
  clear_canvas();
  draw_triangle(20, 12, 20, 5, 28, 9, 0, 0, 15, 1);
  const std::vector<std::vector<int>> rows = {
      {0},                            // 5: one cell
      {0, 1, 2},                      // 6: step 960 / 3 = 320
      {0, 1, 3, 4, 6},                // 7: step 384
      {0, 1, 3, 4, 6, 8, 9},          // 8: step 2880 / 7 = 411
      {0, 1, 3, 4, 6, 8, 9, 11, 13},  // 9: column 28 reached, step 426
      {0, 1, 3, 4, 6, 8},             // 10: edge A at 25.3
      {0, 1, 3},                      // 11: edge A at 22.7
  };
  for (int row = 0; row < 24; ++row)
    for (int column = 0; column < 80; ++column) {
      const int i = row - 5, k = column - 20;
      uint8_t want = 0;
      if (i >= 0 && i < int(rows.size()) && k >= 0 && k < int(rows[i].size()))
        want = code(1, rows[i][k]);
      ASSERT_EQ(cell(row, column), want) << "row " << row << " column " << column;
    }
}

// Vertices of equal row keep the order they were passed in: of two
// vertices at one point, the first starts edge A and the second edge B, and
// where the two edges meet in one cell edge B's shade is painted.
TEST(DrawTriangle, EqualRowsKeepTheirOrder) {
  clear_canvas();
  draw_triangle(10, 3, 20, 8, 10, 3, 2, 5, 9, 0);
  // Edge B runs from shade 9 toward 5 in steps of -1024 / 5 = -204.
  const int shades[5] = {9, 8, 7, 6, 5};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(cell(3 + i, 10 + 2 * i), code(0, shades[i])) << "row " << 3 + i;
    EffectCanvas[80 * (3 + i) + 10 + 2 * i] = 0;
  }
  expect_runs({}, 0);  // and nothing else is painted
}

TEST(FillSpan, EndsShadesAndTruncation) {
  struct Case {
    const char* name;
    int xa, xb, sa, sb;
    int left;
    std::vector<int> shades;  // from column left on
  };
  // clang-format off
  const Case cases[] = {
      {"left to right", 10 * 256, 20 * 256, 0, 11 * 256, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"right to left", 20 * 256, 10 * 256, 15 * 256, 4 * 256, 10, {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
      {"one cell, A left of B", 5 * 256 + 10, 5 * 256 + 200, 3 * 256, 9 * 256, 5, {3}},
      {"one cell, B left of A", 5 * 256 + 200, 5 * 256 + 10, 3 * 256, 9 * 256, 5, {9}},
      {"one cell, A at B", 5 * 256 + 100, 5 * 256 + 100, 3 * 256, 9 * 256, 5, {9}},
      // -511 / 2 is -255 (toward zero), so the second cell keeps shade 1.
      {"truncating step", 0, 256, 511, 0, 0, {1, 1}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t row[80 + 8];
    std::memset(row, 0, sizeof row);
    fill_span(row, ShadeRamps[0], int16_t(c.xa), int16_t(c.xb), int16_t(c.sa), int16_t(c.sb));
    for (int column = 0; column < 88; ++column) {
      const int k = column - c.left;
      const uint8_t want = (k >= 0 && k < int(c.shades.size())) ? code(0, c.shades[k]) : 0;
      ASSERT_EQ(row[column], want) << "column " << column;
    }
  }
}

// The ends are compared as unsigned 16-bit values: a column of -1 counts as
// 255, so the span runs from the other end to 255.
TEST(FillSpan, ComparesEndsUnsigned) {
  uint8_t row[300];
  std::memset(row, 0, sizeof row);
  fill_span(row, ShadeRamps[2], int16_t(-256), int16_t(10 * 256), 5 * 256, 5 * 256);
  for (int column = 0; column < 300; ++column)
    ASSERT_EQ(row[column], (column >= 10 && column <= 255) ? code(2, 5) : 0) << column;
}

TEST(CompareDepth, IsFirstMinusSecond) {
  const DepthKey a{-150, 3}, b{120, 0};
  EXPECT_EQ(compare_depth(&a, &b), -270);
  EXPECT_EQ(compare_depth(&b, &a), 270);
  EXPECT_EQ(compare_depth(&a, &a), 0);
}

// Two faces over the same cells: face 0 with ramp 0 and depth d0 at all its
// vertices, face 1 with ramp 1 and depth d1.  The larger depth sum is
// painted last; on equal sums face 1 is painted last.
TEST(DrawModel, NearerFaceCoversFartherAndTiesGoByFaceNumber) {
  struct Case {
    int d0, d1, top_ramp;
  };
  // clang-format off
  const Case cases[] = {{10, 0, 0}, {0, 10, 1}, {5, 5, 1}, {90, 40, 0}, {-40, -41, 0}, {-128, -128, 1}};
  const int columns[3] = {10, 30, 20}, rows[3] = {2, 2, 12};
  for (const Case& c : cases) {
    for (int f = 0; f < 2; ++f)
      for (int k = 0; k < 3; ++k) {
        const int v = 3 * f + k;
        vertex_column[v] = int8_t(columns[k]);
        vertex_row[v] = int8_t(rows[k]);
        vertex_depth[v] = int8_t(f == 0 ? c.d0 : c.d1);
        vertex_shade[v] = 7;
        FaceTable[f][k] = uint8_t(v);
      }
    FaceTable[0][3] = 0;
    FaceTable[1][3] = 1;
    face_count = 2;
    clear_canvas();
    draw_model();
    int painted = 0;
    for (int k = 0; k < 1920; ++k)
      if (EffectCanvas[k]) {
        ASSERT_EQ(EffectCanvas[k], code(c.top_ramp, 7)) << c.d0 << " vs " << c.d1;
        ++painted;
      }
    EXPECT_GT(painted, 50);
  }
  // clang-format on
}

TEST(DrawModel, NoFacesPaintNothing) {
  static const uint8_t empty[] = {0, 0};
  load_model(empty);
  std::memset(EffectCanvas, 0x77, sizeof EffectCanvas);
  draw_model();
  for (int k = 0; k < 1920; ++k) ASSERT_EQ(EffectCanvas[k], 0x77) << k;
}

// Angle triples on a coarse grid over all 256^3, each step prime to 256.
template <typename F>
void for_angle_grid(int step_a, int step_b, int step_g, F f) {
  for (int a = 0; a < 256; a += step_a)
    for (int b = 0; b < 256; b += step_b)
      for (int g = 0; g < 256; g += step_g) f(uint8_t(a), uint8_t(b), uint8_t(g));
}

// draw_model against the faces painted one by one in the order of a stable
// sort of their depth sums; the spiked model meets equal sums over
// overlapping faces, so a different tie rule shows as a different picture.
TEST(DrawModel, PaintsInStableDepthOrder) {
  for (const uint8_t* model : {SpikedModel, BoxModel}) {
    load_model(model);
    int frames_with_ties = 0;
    for_angle_grid(7, 11, 13, [&](uint8_t a, uint8_t b, uint8_t g) {
      transform_model(a, b, g);
      clear_canvas();
      draw_model();
      std::vector<uint8_t> got(EffectCanvas, EffectCanvas + 1920);

      std::vector<std::pair<int, int>> order;  // (depth sum, face)
      for (int f = 0; f < face_count; ++f)
        order.push_back({vertex_depth[FaceTable[f][0]] + vertex_depth[FaceTable[f][1]] +
                             vertex_depth[FaceTable[f][2]],
                         f});
      std::stable_sort(order.begin(), order.end(),
                       [](const auto& x, const auto& y) { return x.first < y.first; });
      for (size_t i = 1; i < order.size(); ++i)
        if (order[i].first == order[i - 1].first) {
          ++frames_with_ties;
          break;
        }
      clear_canvas();
      for (const auto& entry : order) {
        const uint8_t* face = FaceTable[entry.second];
        draw_triangle(vertex_column[face[0]], vertex_row[face[0]], vertex_column[face[1]],
                      vertex_row[face[1]], vertex_column[face[2]], vertex_row[face[2]],
                      vertex_shade[face[0]], vertex_shade[face[1]], vertex_shade[face[2]], face[3]);
      }
      ASSERT_EQ(std::memcmp(got.data(), EffectCanvas, 1920), 0)
          << int(a) << "," << int(b) << "," << int(g);
    });
    EXPECT_GT(frames_with_ties, 0);
  }
}

// Every face of both models at many angles: it paints only canvas rows
// between its vertices' rows, only columns within the model's range, and
// only bytes of its own ramp (so the interpolated shade never leaves 0..15).
TEST(DrawModel, FacesStayInTheCanvasTheirRowsAndTheirRamp) {
  struct Model {
    const uint8_t* item;
    int column_min, column_max;
  };
  const Model models[] = {{SpikedModel, 17, 62}, {BoxModel, 14, 65}};
  for (const Model& m : models) {
    load_model(m.item);
    for_angle_grid(17, 19, 23, [&](uint8_t a, uint8_t b, uint8_t g) {
      transform_model(a, b, g);
      for (int f = 0; f < face_count; ++f) {
        const uint8_t* face = FaceTable[f];
        int row_min = 127, row_max = -128;
        for (int k = 0; k < 3; ++k) {
          row_min = std::min<int>(row_min, vertex_row[face[k]]);
          row_max = std::max<int>(row_max, vertex_row[face[k]]);
        }
        if (row_min == row_max) ++row_max;  // a one-row face paints its row
        clear_canvas();
        draw_triangle(vertex_column[face[0]], vertex_row[face[0]], vertex_column[face[1]],
                      vertex_row[face[1]], vertex_column[face[2]], vertex_row[face[2]],
                      vertex_shade[face[0]], vertex_shade[face[1]], vertex_shade[face[2]], face[3]);
        int painted = 0;
        for (int k = 0; k < 1920; ++k) {
          if (!EffectCanvas[k]) continue;
          ++painted;
          const int row = k / 80, column = k % 80;
          SCOPED_TRACE(testing::Message()
                       << int(a) << "," << int(b) << "," << int(g) << " face " << f);
          ASSERT_EQ(EffectCanvas[k] >> 4, face[3] + 1) << "row " << row << " column " << column;
          ASSERT_GE(row, row_min);
          ASSERT_LT(row, row_max);
          ASSERT_GE(column, m.column_min);
          ASSERT_LE(column, m.column_max);
        }
        ASSERT_GT(painted, 0) << int(a) << "," << int(b) << "," << int(g) << " face " << f;
      }
    });
  }
}

}  // namespace
