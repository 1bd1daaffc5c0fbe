// CGA memory: the picture decoder's runs and bounds, the memory clear, and
// banner glyph rows across the two interleaved banks.
#include "screen/cga.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/data.h"
#include "machines/linux/machine.h"

namespace {

constexpr uint8_t Before = 0xA5;

class Cga : public ::testing::Test {
 protected:
  uint8_t expected[VideoMemorySize];
  void SetUp() override {
    machine::power_on();
    std::memset(video_memory, Before, VideoMemorySize);
    std::memset(expected, Before, sizeof expected);
  }
  void check(const char* what) {
    for (uint32_t i = 0; i < VideoMemorySize; ++i)
      ASSERT_EQ(video_memory[i], expected[i]) << what << ": byte " << std::hex << i;
  }
};

TEST_F(Cga, PictureRunsAndLiterals) {
  const struct {
    const char* name;
    std::vector<uint8_t> stream;
    std::vector<uint8_t> output;
  } cases[] = {
      {"C3h 55h is four 55h", {0xC3, 0x55}, {0x55, 0x55, 0x55, 0x55}},
      {"C0h FFh is one FFh", {0xC0, 0xFF}, {0xFF}},
      {"a lone 7Fh is itself", {0x7F}, {0x7F}},
      {"BFh is the highest literal", {0xBF, 0x00}, {0xBF, 0x00}},
      {"a run code without its value writes nothing", {0x12, 0xC5}, {0x12}},
      {"FFh repeats 64 times", {0xFF, 0x3C, 0x01}, std::vector<uint8_t>(64, 0x3C)},
  };
  for (const auto& c : cases) {
    SetUp();
    decode_cga_picture(c.stream.data(), uint16_t(c.stream.size()));
    std::memcpy(expected, c.output.data(), c.output.size());
    if (c.stream.size() == 3) expected[64] = 0x01;
    check(c.name);
  }
}

TEST_F(Cga, PictureStopsAtTheItemsEnd) {
  const uint8_t stream[] = {0xC3, 0x55, 0x41};
  decode_cga_picture(stream, 2);
  std::memset(expected, 0x55, 4);
  check("length 2 of 3");
}

TEST_F(Cga, PictureRunCrossing4000hIsCutAndEndsTheDecode) {
  // 1 literal + 255 runs of 64 reach 3FC1h; a run of 64 then crosses 4000h.
  std::vector<uint8_t> stream = {0x07};
  for (int i = 0; i < 255; ++i) stream.insert(stream.end(), {0xFF, 0x01});
  stream.insert(stream.end(), {0xFF, 0x02, 0x33, 0x44});
  decode_cga_picture(stream.data(), uint16_t(stream.size()));
  expected[0] = 0x07;
  std::memset(expected + 1, 0x01, 255 * 64);
  std::memset(expected + 1 + 255 * 64, 0x02, VideoMemorySize - 1 - 255 * 64);
  check("cut at 4000h");
}

TEST_F(Cga, ClearWritesTheFirst16000BytesOnly) {
  clear_cga_memory();
  std::memset(expected, 0, 16000);
  check("clear");
}

TEST_F(Cga, BannerTextFillsItsColumnsOnTenLinesAcrossBothBanks) {
  // Line 38 (even bank), byte column 22; "@" erases its cells.
  const char* text = "AB@]";
  const uint16_t offset = 80 * 19 + 22;
  const uint32_t n = 4, c = 22, top = 38;
  draw_banner_text(offset, text);
  for (uint32_t row = 0; row < 10; ++row) {
    uint32_t line = top + row;
    uint32_t start = (line % 2 == 0 ? 0 : 0x2000) + 80 * (line / 2);
    for (uint32_t k = 0; k < n; ++k)
      for (uint32_t b = 0; b < 3; ++b)
        expected[start + c + 3 + 3 * k + b] = BannerFont[30 * (text[k] & 0x1F) + 3 * row + b];
  }
  check("banner text");
  // The blank glyph wrote zeros over its 3 x 10 bytes.
  EXPECT_EQ(video_memory[80 * 19 + 22 + 9], 0);
  EXPECT_EQ(video_memory[0x2000 + 80 * 23 + 22 + 11], 0);
}

TEST_F(Cga, BannerGlyphRowsAlternateBetweenTheBanks) {
  draw_banner_glyph(80, 'I');  // line 2
  for (int r = 0; r < 10; ++r) {
    uint32_t start = r % 2 == 0 ? 80 + 80 * (r / 2) : 0x2000 + 80 + 80 * ((r - 1) / 2);
    for (int b = 0; b < 3; ++b) expected[start + b] = BannerFont[30 * 9 + 3 * r + b];
  }
  check("glyph I");
  EXPECT_EQ(video_memory[0x2000 + 80], 0xFF);  // row 1 of "I" is FFFFFC
  EXPECT_EQ(video_memory[0x2000 + 82], 0xFC);
}

}  // namespace
