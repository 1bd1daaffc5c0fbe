// Tests of the image files and hashes: PNG round trips of rendered pages
// (kept in the test's working directory for a look), PNG errors, SHA-256.
#include "program/files/image_io.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void put_cell(video::Screen& s, int row, int column, uint8_t ch, uint8_t attr) {
  s.memory[2 * (80 * row + column)] = ch;
  s.memory[2 * (80 * row + column) + 1] = attr;
}

void put_text(video::Screen& s, int row, int column, const char* text, uint8_t attr) {
  for (; *text; ++text) put_cell(s, row, column++, uint8_t(*text), attr);
}

// A text page showing all 256 characters twice, in 16 x 16 grids: on the
// left in 15 foreground colours on black, on the right in white on the 16
// backgrounds of the bright-background setting; a double frame around each
// and a row of line characters whose ninth columns must join.
void all_characters_page(video::Screen& s) {
  std::memset(&s, 0, sizeof s);
  s.mode = video::ModeText;
  s.bright_background = true;
  put_text(s, 0, 2, "All 256 characters, 16 per row, codes 00h-FFh", 0x0F);
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; ++c) {
      uint8_t ch = uint8_t(16 * r + c);
      put_cell(s, 3 + r, 4 + 2 * c, ch, uint8_t(1 + (r + c) % 15));
      put_cell(s, 3 + r, 44 + 2 * c, ch, uint8_t((r % 16) << 4 | (r == 15 ? 0x00 : 0x0F)));
    }
  }
  for (int x0 : {2, 42}) {
    put_cell(s, 2, x0, 0xC9, 0x0B);
    put_cell(s, 2, x0 + 34, 0xBB, 0x0B);
    put_cell(s, 19, x0, 0xC8, 0x0B);
    put_cell(s, 19, x0 + 34, 0xBC, 0x0B);
    for (int x = x0 + 1; x < x0 + 34; ++x) {
      put_cell(s, 2, x, 0xCD, 0x0B);
      put_cell(s, 19, x, 0xCD, 0x0B);
    }
    for (int y = 3; y < 19; ++y) {
      put_cell(s, y, x0, 0xBA, 0x0B);
      put_cell(s, y, x0 + 34, 0xBA, 0x0B);
    }
  }
  for (int x = 0; x < 80; ++x) {
    put_cell(s, 21, x, uint8_t(0xC0 + x % 32), 0x1E);
    put_cell(s, 22, x, 0xC4, 0x0A);
    put_cell(s, 23, x, uint8_t(0xB0 + x % 3), uint8_t(x % 16 | (15 - x % 16) << 4));
  }
}

// A mode-4 test card: the four colours in vertical bars on the top half,
// one-pixel diagonals in cyan and magenta below, a white frame on the
// screen's edge; and a mode-6 card of checkers and stripes.
void cga_test_card(video::Screen& s, uint8_t mode) {
  std::memset(&s, 0, sizeof s);
  s.mode = mode;
  int width = mode == video::ModeCga4 ? 320 : 640;
  int bits = mode == video::ModeCga4 ? 2 : 1;
  auto set = [&](int x, int y, int colour) {
    uint8_t& b = s.memory[(y & 1 ? 0x2000 : 0) + 80 * (y / 2) + x * bits / 8];
    int shift = 8 - bits - (x * bits) % 8;
    b = uint8_t((b & ~(((1 << bits) - 1) << shift)) | colour << shift);
  };
  int top = (1 << bits) - 1;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < width; ++x) {
      int colour;
      if (x == 0 || y == 0 || x == width - 1 || y == 199)
        colour = top;
      else if (y < 100)
        colour = mode == video::ModeCga4 ? x * 4 / width : (x / 8 + y / 8) % 2;
      else if ((x - y) % 16 == 0)
        colour = 1;
      else if ((x + y) % 16 == 0)
        colour = mode == video::ModeCga4 ? 2 : 1;
      else
        colour = 0;
      set(x, y, colour);
    }
  }
}

// Renders, writes, reads back and compares every pixel.
void round_trip(const video::Screen& s, const std::string& path) {
  auto frame = std::make_unique<video::Frame>();
  video::render_screen(s, true, *frame);
  std::string error;
  ASSERT_TRUE(video::write_png(path, *frame, error)) << error;
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(video::read_png(path, width, height, pixels, error)) << error;
  ASSERT_EQ(width, video::FrameWidth);
  ASSERT_EQ(height, video::FrameHeight);
  ASSERT_EQ(pixels.size(), size_t(width) * size_t(height));
  EXPECT_EQ(0, std::memcmp(pixels.data(), frame->pixels, sizeof frame->pixels));
}

TEST(Png, RoundTripOfRenderedPages) {
  auto s = std::make_unique<video::Screen>();
  all_characters_page(*s);
  round_trip(*s, "all_characters.png");
  cga_test_card(*s, video::ModeCga4);
  round_trip(*s, "cga_mode4.png");
  cga_test_card(*s, video::ModeCga6);
  round_trip(*s, "cga_mode6.png");
}

TEST(Png, RoundTripKeepsEveryChannelOfAnOddSizedImage) {
  // 3 x 2 pixels with each channel's extremes and neighbours of them.
  const uint32_t image[6] = {0x000000, 0xFFFFFF, 0x010203, 0xFE00FF, 0x80FF01, 0x7F807F};
  std::string path = ::testing::TempDir() + "odd.png";
  std::string error;
  ASSERT_TRUE(video::write_png(path, image, 3, 2, error)) << error;
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(video::read_png(path, width, height, pixels, error)) << error;
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
  EXPECT_EQ(pixels, std::vector<uint32_t>(image, image + 6));
  std::remove(path.c_str());
}

// The chunks of a PNG file after its signature: type and data.
std::vector<std::pair<std::string, std::vector<uint8_t>>> png_chunks(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  EXPECT_NE(f, nullptr);
  if (!f) return {};
  for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
  std::fclose(f);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> chunks;
  auto be32 = [&](size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
           uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
  };
  for (size_t at = 8; at + 12 <= bytes.size();) {
    uint32_t length = be32(at);
    std::string type(bytes.begin() + std::ptrdiff_t(at + 4),
                     bytes.begin() + std::ptrdiff_t(at + 8));
    std::vector<uint8_t> data(bytes.begin() + std::ptrdiff_t(at + 8),
                              bytes.begin() + std::ptrdiff_t(at + 8 + length));
    EXPECT_EQ(be32(at + 8 + length), crc32(0, bytes.data() + at + 4, 4 + length)) << type;
    chunks.emplace_back(type, data);
    at += 12 + length;
  }
  return chunks;
}

// The 720 x 400 frame says its pixels are 20:27 as wide as tall (27 per
// unit across, 20 down), in a pHYs chunk right after IHDR; any other image
// has none (its pixels are square).
TEST(Png, FrameStatesItsPixelShape) {
  auto s = std::make_unique<video::Screen>();
  all_characters_page(*s);
  auto frame = std::make_unique<video::Frame>();
  video::render_screen(*s, true, *frame);
  std::string path = ::testing::TempDir() + "aspect.png", error;
  ASSERT_TRUE(video::write_png(path, *frame, error)) << error;
  auto chunks = png_chunks(path);
  ASSERT_GE(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].first, "IHDR");
  EXPECT_EQ(chunks[1].first, "pHYs");
  EXPECT_EQ(chunks[1].second, (std::vector<uint8_t>{0, 0, 0, 27, 0, 0, 0, 20, 0}));
  EXPECT_EQ(chunks.back().first, "IEND");
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(video::read_png(path, width, height, pixels, error)) << error;
  EXPECT_EQ(0, std::memcmp(pixels.data(), frame->pixels, sizeof frame->pixels));

  ASSERT_TRUE(video::write_png(path, frame->pixels, 360, 400, error)) << error;
  for (const auto& c : png_chunks(path)) EXPECT_NE(c.first, "pHYs");
  std::remove(path.c_str());
}

TEST(Png, FailuresReportAReason) {
  const uint32_t pixel = 0;
  std::string error;
  EXPECT_FALSE(video::write_png("/nonexistent-dir/x.png", &pixel, 1, 1, error));
  EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(video::write_png(::testing::TempDir() + "empty.png", &pixel, 0, 1, error));
  EXPECT_FALSE(error.empty());

  std::string path = ::testing::TempDir() + "not_a_png.png";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("GIF89a, not a PNG at all", f);
  std::fclose(f);
  int width = -1, height = -1;
  std::vector<uint32_t> pixels;
  error.clear();
  EXPECT_FALSE(video::read_png(path, width, height, pixels, error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(video::read_png(::testing::TempDir() + "missing.png", width, height, pixels, error));
  EXPECT_FALSE(error.empty());
  std::remove(path.c_str());
}

TEST(Sha256, KnownDigests) {
  const struct {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
  };
  for (const auto& c : cases) EXPECT_EQ(video::sha256_hex(c.text, std::strlen(c.text)), c.digest);
}

TEST(Sha256, CoversTheWholeBuffer) {
  std::vector<uint8_t> memory(0x4000, 0);
  std::string zero = video::sha256_hex(memory.data(), memory.size());
  memory.back() = 1;
  EXPECT_NE(video::sha256_hex(memory.data(), memory.size()), zero);
  EXPECT_EQ(zero.size(), 64u);
}

}  // namespace
