// The embedded models, ramps and sprites, byte for byte against their
// listings (vertices as signed coordinates, faces as vertex numbers and
// ramp).
#include "data/data.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct Vertex {
  int x, y, z;
};
struct Face {
  int p, q, r, ramp;
};

void expect_model(const uint8_t* item, const Vertex* vertices, int v, const Face* faces, int f) {
  ASSERT_EQ(item[0], f);
  ASSERT_EQ(item[1], v);
  for (int i = 0; i < v; ++i) {
    EXPECT_EQ(int8_t(item[2 + 3 * i]), vertices[i].x) << "vertex " << i;
    EXPECT_EQ(int8_t(item[3 + 3 * i]), vertices[i].y) << "vertex " << i;
    EXPECT_EQ(int8_t(item[4 + 3 * i]), vertices[i].z) << "vertex " << i;
  }
  const uint8_t* face = item + 2 + 3 * v;
  for (int i = 0; i < f; ++i, face += 4) {
    EXPECT_EQ(face[0], faces[i].p) << "face " << i;
    EXPECT_EQ(face[1], faces[i].q) << "face " << i;
    EXPECT_EQ(face[2], faces[i].r) << "face " << i;
    EXPECT_EQ(face[3], faces[i].ramp) << "face " << i;
  }
}

TEST(Data, BoxModel) {
  const Vertex v[8] = {{-63, 47, 63}, {-63, -47, 63}, {-63, -47, -63}, {-63, 47, -63},
                       {63, 63, 47},  {63, -63, 47},  {63, -63, -47},  {63, 63, -47}};
  const Face f[12] = {{0, 1, 2, 1}, {4, 5, 6, 1}, {1, 5, 4, 0}, {6, 2, 3, 0},
                      {0, 3, 2, 1}, {4, 7, 6, 1}, {0, 4, 1, 0}, {7, 3, 6, 0},
                      {1, 5, 2, 2}, {0, 4, 7, 2}, {6, 2, 5, 2}, {3, 0, 7, 2}};
  EXPECT_EQ(sizeof BoxModel, 74u);
  expect_model(BoxModel, v, 8, f, 12);
}

TEST(Data, SpikedModel) {
  const Vertex v[17] = {{54, 54, 0},    {36, 78, 0},  {-18, 90, 0}, {-54, 72, 0},   {-90, 6, 0},
                        {42, 0, -12},   {24, 6, -12}, {6, 18, -12}, {-18, 18, -12}, {-36, -24, -12},
                        {30, 0, 12},    {12, 12, 12}, {-6, 18, 12}, {-18, -6, 12},  {-12, -42, 12},
                        {12, -72, -18}, {0, -12, 18}};
  const Face f[30] = {
      {0, 5, 10, 2},  {0, 6, 10, 1},  {0, 5, 6, 0},   {1, 6, 11, 2},  {1, 7, 11, 1},
      {1, 6, 7, 0},   {2, 7, 12, 2},  {2, 8, 12, 1},  {2, 7, 8, 0},   {3, 8, 13, 2},
      {3, 9, 13, 1},  {3, 8, 9, 0},   {4, 9, 14, 2},  {4, 15, 14, 1}, {4, 9, 15, 0},
      {5, 10, 16, 2}, {10, 6, 16, 1}, {6, 11, 6, 2},  {11, 7, 16, 1}, {7, 12, 16, 2},
      {12, 8, 16, 1}, {8, 13, 16, 2}, {13, 9, 16, 1}, {9, 14, 16, 2}, {14, 15, 16, 1},
      {15, 5, 16, 2}, {5, 6, 15, 0},  {6, 7, 15, 0},  {7, 8, 15, 0},  {8, 9, 15, 0}};
  EXPECT_EQ(sizeof SpikedModel, 173u);
  expect_model(SpikedModel, v, 17, f, 30);
}

TEST(Data, ShadeRamps) {
  const uint8_t ramps[3][16] = {{0x00, 0x00, 0x00, 0x01, 0x04, 0x40, 0x44, 0x45, 0x4C, 0xC4, 0xCC,
                                 0xCE, 0xEC, 0xEE, 0xEE, 0xEE},
                                {0x00, 0x00, 0x00, 0x01, 0x02, 0x02, 0x20, 0x20, 0x22, 0x22, 0x2A,
                                 0x2A, 0xA2, 0xA2, 0xAA, 0xAB},
                                {0x00, 0x00, 0x00, 0x01, 0x01, 0x10, 0x11, 0x13, 0x19, 0x91, 0x99,
                                 0x9B, 0xB9, 0xBB, 0xBF, 0xFB}};
  for (int r = 0; r < 3; ++r)
    for (int s = 0; s < 16; ++s) EXPECT_EQ(ShadeRamps[r][s], ramps[r][s]) << r << "," << s;
}

TEST(Data, SpritesUseOneColourOnTransparent) {
  const char* figure[8] = {"...##...", "..####..", "...##...", "########",
                           "..####..", "..#..#..", "..#..#..", ".##..##."};
  const char* sight[8] = {"...##...", "...##...", "...##...", "###..###",
                          "###..###", "...##...", "...##...", "...##..."};
  for (int r = 0; r < 8; ++r)
    for (int k = 0; k < 8; ++k) {
      EXPECT_EQ(FigureSprite[8 * r + k], figure[r][k] == '#' ? 0xBB : 0x00) << r << "," << k;
      EXPECT_EQ(SightSprite[8 * r + k], sight[r][k] == '#' ? 0xFF : 0x00) << r << "," << k;
    }
}

}  // namespace
