// Tests of the sharp scaler: where the picture lands, the weights worked out
// by hand for a few sizes, one colour kept exactly, the raw size copied, and
// changed rows scaled alone.
#include "devices/video/scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using video::FrameHeight;
using video::FrameWidth;

struct Scaled {
  int width, height;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

Scaled scale(const std::vector<uint32_t>& picture, int width, int height) {
  video::SharpScaler s;
  EXPECT_TRUE(s.set_size(width, height));
  Scaled out{width, height, std::vector<uint32_t>(size_t(width) * size_t(height), 0x123456)};
  s.scale(picture.data(), out.pixels.data());
  return out;
}

std::vector<uint32_t> picture_of(uint32_t (*colour)(int x, int y)) {
  std::vector<uint32_t> p(size_t(FrameWidth) * FrameHeight);
  for (int y = 0; y < FrameHeight; ++y)
    for (int x = 0; x < FrameWidth; ++x) p[size_t(y) * FrameWidth + size_t(x)] = colour(x, y);
  return p;
}

TEST(PictureRect, LargestCentredFourByThree) {
  struct Case {
    int width, height;
    video::PictureRect rect;
  } cases[] = {
      {1440, 1080, {0, 0, 1440, 1080}},    // 4:3 already
      {1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
      {1440, 1440, {0, 180, 1440, 1080}},  // tall: bars above and below
      {720, 400, {0, 0, 720, 400}},        // the raw raster, unscaled
      {720, 540, {0, 0, 720, 540}},       {642, 480, {1, 0, 640, 480}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    video::PictureRect r = video::picture_rect(c.width, c.height);
    EXPECT_EQ(r.x, c.rect.x);
    EXPECT_EQ(r.y, c.rect.y);
    EXPECT_EQ(r.width, c.rect.width);
    EXPECT_EQ(r.height, c.rect.height);
  }
}

TEST(SharpScaler, RefusesSizesOutOfRange) {
  video::SharpScaler s;
  EXPECT_FALSE(s.set_size(0, 100));
  EXPECT_FALSE(s.set_size(100, 0));
  EXPECT_FALSE(s.set_size(video::MaxScaledWidth + 1, 100));
  EXPECT_FALSE(s.set_size(100, video::MaxScaledHeight + 1));
  EXPECT_TRUE(s.set_size(video::MaxScaledWidth, video::MaxScaledHeight));
}

// One colour everywhere stays exactly that colour at every size, and the
// letterbox around it is black.
TEST(SharpScaler, OneColourStaysExact) {
  auto flat = picture_of([](int, int) { return 0x00C0A07Fu; });
  for (auto [w, h] : {std::pair{1440, 1080},
                      {960, 720},
                      {1920, 1080},
                      {640, 480},
                      {2880, 2160},
                      {722, 542},
                      {320, 240},
                      {7680, 4320}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Scaled s = scale(flat, w, h);
    video::PictureRect r = video::picture_rect(w, h);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        bool inside = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
        wrong += s.at(x, y) != (inside ? 0x00C0A07Fu : 0u);
      }
    EXPECT_EQ(wrong, 0);
  }
}

// Every output pixel's weights, along both axes, are none above 256 and
// sum to 256, down to the smallest sizes (where many small overlaps once
// rounded up past the largest weight and wrapped it below 0).
TEST(SharpScaler, WeightsSumToOneAndNoneIsNegative) {
  for (auto [w, h] : {std::pair{16, 16},
                      {22, 16},
                      {32, 24},
                      {100, 75},
                      {640, 480},
                      {960, 720},
                      {1440, 1080},
                      {7680, 4320}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    video::SharpScaler s;
    ASSERT_TRUE(s.set_size(w, h));
    for (const video::SharpScaler::Axis& axis : {s.across(), s.down()}) {
      int wrong = 0;
      for (int i = 0; i < axis.size; ++i) {
        const video::SharpScaler::Taps& t = axis.taps[i];
        int sum = 0;
        for (int k = 0; k < t.count; ++k) {
          uint16_t weight = axis.weights[t.at + k];
          wrong += weight > 256;
          sum += weight;
        }
        wrong += sum != 256;
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// The four bytes of a pixel are four channels, weighted alike: a fourth
// byte of FFh everywhere stays FFh inside the picture at every size (each
// way across: repeated, in pairs, and more than two pixels to one), with
// the other three scaled as ever.
TEST(SharpScaler, FourthByteIsAChannelToo) {
  auto noise =
      picture_of([](int x, int y) { return uint32_t(x * 2654435761u ^ y * 40503u) & 0xFFFFFFu; });
  std::vector<uint32_t> opaque = noise;
  for (uint32_t& p : opaque) p |= 0xFF000000u;
  for (auto [w, h] : {std::pair{720, 400}, {1440, 1080}, {960, 720}, {320, 240}, {16, 16}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Scaled plain = scale(noise, w, h), full = scale(opaque, w, h);
    video::PictureRect r = video::picture_rect(w, h);
    int wrong = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x)
        wrong += full.at(x, y) != (plain.at(x, y) | 0xFF000000u);
    EXPECT_EQ(wrong, 0);
  }
}

TEST(SharpScaler, RawSizeIsACopy) {
  auto noise =
      picture_of([](int x, int y) { return uint32_t(x * 2654435761u ^ y * 40503u) & 0xFFFFFFu; });
  Scaled s = scale(noise, FrameWidth, FrameHeight);
  EXPECT_EQ(s.pixels, noise);
}

// 1440 across is exactly two output columns per pixel: no blending across
// at all, so a one-pixel stripe pattern stays one stripe per two columns.
TEST(SharpScaler, WholeMultipleAcrossRepeatsPixels) {
  auto stripes = picture_of([](int x, int) { return x % 2 ? 0x00FFFFFFu : 0x00000000u; });
  Scaled s = scale(stripes, 1440, 1080);
  int wrong = 0;
  for (int y = 0; y < 1080; y += 7)
    for (int x = 0; x < 1440; ++x) wrong += s.at(x, y) != ((x / 2) % 2 ? 0x00FFFFFFu : 0u);
  EXPECT_EQ(wrong, 0);
}

// Down from 400 to 1080: rows repeated 3 times (1200), each output row then
// covers 10/9 of a repeated row.  Output row 2 covers repeated rows
// [2.222, 3.333): 0.778 of source row 0 and 0.333... of row 1 in 1/1.111:
// overlaps 840 and 360 of 1200, weights 179 and 77.  With row 0 white and
// row 1 black: 255 * 179 / 256 = 178.3, rounded 178.
TEST(SharpScaler, WeightsDownWorkedByHand) {
  auto rows = picture_of([](int, int y) { return y % 2 ? 0x00000000u : 0x00FFFFFFu; });
  Scaled s = scale(rows, 1440, 1080);
  struct Case {
    int y;
    uint32_t grey;
  } cases[] = {
      {0, 255},  // [0, 1.11) of repeated rows: all source row 0
      {1, 255},  // [1.11, 2.22): still row 0
      {2, 178},  // 179/256 of row 0
      {3, 0},    // [3.33, 4.44): row 1
      {4, 0},    // [4.44, 5.56): row 1
      {5, 153},  // [5.56, 6.67): overlaps 480 (row 1) and 720 (row 2), weights 102 and 154
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    EXPECT_EQ(s.at(0, c.y), c.grey * 0x010101u);
    EXPECT_EQ(s.at(1439, c.y), c.grey * 0x010101u);
  }
}

// Across from 720 to 640 (smaller than the picture: no repetition, plain
// area averaging): output column 0 covers 9/8 of a pixel, 1 of column 0 and
// 1/8 of column 1: weights 228 and 28.  Each channel is weighted alone.
TEST(SharpScaler, WeightsAcrossWorkedByHand) {
  auto cols = picture_of([](int x, int) { return x % 2 ? 0x000040FFu : 0x00FF8000u; });
  Scaled s = scale(cols, 640, 480);
  auto mix = [](uint32_t a, uint32_t b, uint32_t wa, uint32_t wb) {
    return (a * wa + b * wb + 128) >> 8;
  };
  uint32_t expected =
      mix(0xFF, 0x00, 228, 28) << 16 | mix(0x80, 0x40, 228, 28) << 8 | mix(0x00, 0xFF, 228, 28);
  EXPECT_EQ(s.at(0, 0), expected);
  // Column 639 ends the picture: [718.875, 720): 1/8 of column 718, all of 719.
  uint32_t last =
      mix(0xFF, 0x00, 28, 228) << 16 | mix(0x80, 0x40, 28, 228) << 8 | mix(0x00, 0xFF, 28, 228);
  EXPECT_EQ(s.at(639, 0), last);
}

}  // namespace

// Scaling only the changed rows of a picture gives the bytes a whole scale
// gives, at sizes that repeat, smooth up, smooth down (more than two taps)
// and letterbox, for bands at the edges, inside and all over; every output
// row that differs lies in the band it returns.
TEST(SharpScaler, ChangedRowsOnlyGiveTheWholeScale) {
  struct Size {
    int width, height;
  };
  const Size sizes[] = {{720, 400}, {960, 720}, {1440, 1080}, {1920, 1080},
                        {640, 480}, {300, 200}, {1000, 300}};
  struct Band {
    int first, end;
  };
  const Band bands[] = {{0, 1}, {399, 400}, {100, 250}, {0, 400}, {37, 38}, {5, 5}};
  std::vector<uint32_t> before(size_t(FrameWidth) * FrameHeight);
  for (size_t i = 0; i < before.size(); ++i) before[i] = uint32_t(i * 2654435761u) & 0xFFFFFFu;
  for (const Size& size : sizes) {
    for (const Band& band : bands) {
      SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " rows " << band.first
                                      << ".." << band.end);
      std::vector<uint32_t> after = before;
      for (int y = band.first; y < band.end; ++y)
        for (int x = 0; x < FrameWidth; ++x)
          after[size_t(y) * FrameWidth + size_t(x)] = uint32_t(x * 40503u + y * 977u) & 0xFFFFFFu;
      const Scaled old_whole = scale(before, size.width, size.height);
      const Scaled new_whole = scale(after, size.width, size.height);

      video::SharpScaler s;
      ASSERT_TRUE(s.set_size(size.width, size.height));
      std::vector<uint32_t> out(size_t(size.width) * size_t(size.height), 0x123456);
      s.scale(before.data(), out.data());
      const video::OutputRows rows = s.scale_rows(after.data(), out.data(), band.first, band.end);
      EXPECT_TRUE(out == new_whole.pixels);
      EXPECT_EQ(rows.first == rows.end, band.first == band.end);
      EXPECT_LE(0, rows.first);
      EXPECT_LE(rows.first, rows.end);
      EXPECT_LE(rows.end, size.height);
      for (int y = 0; y < size.height; ++y) {
        bool differs = false;
        for (int x = 0; x < size.width; ++x)
          differs = differs || old_whole.at(x, y) != new_whole.at(x, y);
        if (differs) {
          EXPECT_TRUE(y >= rows.first && y < rows.end) << "row " << y;
        }
      }
    }
  }
}
