// Loading a model, and its rotation and projection.
#include "effects/model.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "data/data.h"

namespace {

struct Projected {
  int column, row, depth, shade;
};

Projected vertex(int i) {
  return {vertex_column[i], vertex_row[i], vertex_depth[i], vertex_shade[i]};
}

TEST(LoadModel, TakesCountsVerticesInPlaceAndCopiesFaces) {
  load_model(BoxModel);
  EXPECT_EQ(face_count, 12);
  EXPECT_EQ(vertex_count, 8);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(model_vertices), BoxModel + 2);
  const uint8_t first[4] = {0, 1, 2, 1}, last[4] = {3, 0, 7, 2};
  for (int b = 0; b < 4; ++b) {
    EXPECT_EQ(FaceTable[0][b], first[b]);
    EXPECT_EQ(FaceTable[11][b], last[b]);
  }
  load_model(SpikedModel);
  EXPECT_EQ(face_count, 30);
  EXPECT_EQ(vertex_count, 17);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(model_vertices), SpikedModel + 2);
  const uint8_t line_face[4] = {6, 11, 6, 2};  // face 17 names vertex 6 twice
  for (int b = 0; b < 4; ++b) EXPECT_EQ(FaceTable[17][b], line_face[b]);
}

TEST(TransformModel, BoxAtAngleZero) {
  load_model(BoxModel);
  transform_model(0, 0, 0);
  // Rows 17 and 6 for y = 47 and -47: the shifts round toward minus infinity.
  const Projected expected[8] = {{24, 17, 30, 15}, {24, 6, 30, 15},  {24, 6, -32, 4},
                                 {24, 17, -32, 4}, {55, 19, 22, 15}, {55, 4, 22, 15},
                                 {55, 4, -24, 6},  {55, 19, -24, 6}};
  for (int i = 0; i < 8; ++i) {
    const Projected got = vertex(i);
    EXPECT_EQ(got.column, expected[i].column) << i;
    EXPECT_EQ(got.row, expected[i].row) << i;
    EXPECT_EQ(got.depth, expected[i].depth) << i;
    EXPECT_EQ(got.shade, expected[i].shade) << i;
  }
}

TEST(TransformModel, SpikeTipsAtAngleZero) {
  load_model(SpikedModel);
  transform_model(0, 0, 0);
  const int tips[5][2] = {{53, 18}, {48, 21}, {35, 22}, {26, 20}, {18, 12}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(vertex_column[i], tips[i][0]) << i;
    EXPECT_EQ(vertex_row[i], tips[i][1]) << i;
    EXPECT_EQ(vertex_depth[i], 0) << i;
    EXPECT_EQ(vertex_shade[i], 12) << i;
  }
}

// Each angle alone, on two probe vertices (100, 0, 0) and (0, 60, 40).  A
// quarter turn is 64 steps (cos = entry 128 = 3, sin = 126); gamma = 128
// has cos -127 and sin 3.  Expected values worked out by hand from the
// formulas, shifts rounding toward minus infinity.
TEST(TransformModel, EachAngleTurnsAboutItsAxis) {
  static const uint8_t probe[] = {0, 2, 100, 0, 0, 0, 60, 40};
  load_model(probe);
  struct Case {
    uint8_t alpha, beta, gamma;
    Projected first, second;
  };
  const Case cases[] = {
      {0, 0, 0, {64, 12, 0, 12}, {40, 19, 19, 15}},
      {64, 0, 0, {40, -1, 0, 12}, {54, 12, 19, 15}},  // about z: x goes to -y
      {0, 64, 0, {40, 12, -48, 0}, {49, 19, 0, 12}},  // about y: x goes to -z
      {0, 0, 128, {64, 12, 0, 12}, {40, 4, -19, 7}},  // about x: y, z flip
  };
  for (const Case& c : cases) {
    transform_model(c.alpha, c.beta, c.gamma);
    for (int i = 0; i < 2; ++i) {
      const Projected want = i == 0 ? c.first : c.second;
      const Projected got = vertex(i);
      SCOPED_TRACE(testing::Message()
                   << int(c.alpha) << "," << int(c.beta) << "," << int(c.gamma) << " vertex " << i);
      EXPECT_EQ(got.column, want.column);
      EXPECT_EQ(got.row, want.row);
      EXPECT_EQ(got.depth, want.depth);
      EXPECT_EQ(got.shade, want.shade);
    }
  }
}

TEST(TransformModel, LoadingKeepsTheLastResults) {
  load_model(BoxModel);
  transform_model(10, 20, 30);
  const Projected before = vertex(3);
  load_model(SpikedModel);
  const Projected after = vertex(3);
  EXPECT_EQ(after.column, before.column);
  EXPECT_EQ(after.row, before.row);
  EXPECT_EQ(after.depth, before.depth);
}

// Over all 16777216 angle triples the two models reach exactly these
// columns, rows and depths (a row of -1 or 24 is the painter's to clip).
TEST(TransformModel, EveryAngleTripleStaysInTheStatedRanges) {
  struct Range {
    const uint8_t* model;
    int column_min, column_max, row_min, row_max, depth_min, depth_max;
  };
  const Range ranges[] = {{BoxModel, 14, 65, -1, 24, -52, 50},
                          {SpikedModel, 17, 62, 0, 23, -47, 46}};
  for (const Range& want : ranges) {
    load_model(want.model);
    int cmin = 127, cmax = -128, rmin = 127, rmax = -128, dmin = 127, dmax = -128;
    for (int a = 0; a < 256; ++a)
      for (int b = 0; b < 256; ++b)
        for (int g = 0; g < 256; ++g) {
          transform_model(uint8_t(a), uint8_t(b), uint8_t(g));
          for (int i = 0; i < vertex_count; ++i) {
            cmin = std::min<int>(cmin, vertex_column[i]);
            cmax = std::max<int>(cmax, vertex_column[i]);
            rmin = std::min<int>(rmin, vertex_row[i]);
            rmax = std::max<int>(rmax, vertex_row[i]);
            dmin = std::min<int>(dmin, vertex_depth[i]);
            dmax = std::max<int>(dmax, vertex_depth[i]);
            const int lifted = vertex_depth[i] + 48;
            ASSERT_EQ(vertex_shade[i], std::min(15, (lifted < 0 ? -lifted : lifted) >> 2));
          }
        }
    EXPECT_EQ(cmin, want.column_min);
    EXPECT_EQ(cmax, want.column_max);
    EXPECT_EQ(rmin, want.row_min);
    EXPECT_EQ(rmax, want.row_max);
    EXPECT_EQ(dmin, want.depth_min);
    EXPECT_EQ(dmax, want.depth_max);
  }
}

}  // namespace
