// Tests of the console-font converter: reading PSF versions 1 and 2, the
// Unicode table, and the CP437 glyph table built whatever the glyph order.
#include "psf.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cp437.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}

void put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// Row r of test glyph g: distinct for every glyph and row.
uint8_t test_row(int g, int r) { return uint8_t(g * 7 + r * 13 + 1); }

// A PSF1 font of 256 8x16 glyphs whose glyph g draws CP437 character
// 255 - g (the reverse of the usual order), each entry also carrying a
// combining sequence that must be ignored.
Bytes reversed_psf1(bool with_table = true, int height = 16) {
  Bytes b = {0x36, 0x04, uint8_t(with_table ? 0x02 : 0x00), uint8_t(height)};
  for (int g = 0; g < 256; ++g)
    for (int r = 0; r < height; ++r) b.push_back(test_row(g, r));
  if (with_table) {
    for (int g = 0; g < 256; ++g) {
      put16(b, uint16_t(Cp437CodePoints[255 - g]));  // all lie in the basic plane
      put16(b, 0xFFFE);
      put16(b, 0x0041);  // a sequence naming 'A' must not map 'A' here
      put16(b, 0x0301);
      put16(b, 0xFFFF);
    }
  }
  return b;
}

// A PSF2 font of four glyphs, width 8, height 2, with a UTF-8 table:
// glyph 0 'x'; glyph 1 U+2591 and U+00E4; glyph 2 a sequence only; glyph
// 3 U+1F600 (four UTF-8 bytes).
Bytes small_psf2() {
  Bytes b = {0x72, 0xB5, 0x4A, 0x86};
  put32(b, 0);   // version
  put32(b, 32);  // header size
  put32(b, 1);   // flags: Unicode table
  put32(b, 4);   // glyphs
  put32(b, 2);   // bytes per glyph
  put32(b, 2);   // height
  put32(b, 8);   // width
  for (int g = 0; g < 4; ++g)
    for (int r = 0; r < 2; ++r) b.push_back(test_row(g, r));
  const Bytes table = {'x', 0xFF, 0xE2, 0x96, 0x91, 0xC3, 0xA4, 0xFF, 0xFE,
                       'y', 0xCC, 0x81, 0xFF, 0xF0, 0x9F, 0x98, 0x80, 0xFF};
  b.insert(b.end(), table.begin(), table.end());
  return b;
}

TEST(Psf, Version1WithTable) {
  Bytes b = reversed_psf1();
  psf::Font font;
  std::string error;
  ASSERT_TRUE(psf::read_psf(b.data(), b.size(), font, error)) << error;
  EXPECT_EQ(font.glyph_count, 256);
  EXPECT_EQ(font.width, 8);
  EXPECT_EQ(font.height, 16);
  EXPECT_EQ(psf::find_glyph(font, 'A'), 255 - 'A');
  EXPECT_EQ(psf::find_glyph(font, 0x2591), 255 - 0xB0);
  EXPECT_EQ(psf::find_glyph(font, 0x0301), -1);  // only inside sequences
  EXPECT_EQ(psf::glyph_row(font, 200, 5)[0], test_row(200, 5));
}

TEST(Psf, Version2WithUtf8Table) {
  Bytes b = small_psf2();
  psf::Font font;
  std::string error;
  ASSERT_TRUE(psf::read_psf(b.data(), b.size(), font, error)) << error;
  EXPECT_EQ(font.glyph_count, 4);
  EXPECT_EQ(font.height, 2);
  EXPECT_EQ(psf::find_glyph(font, 'x'), 0);
  EXPECT_EQ(psf::find_glyph(font, 0x2591), 1);
  EXPECT_EQ(psf::find_glyph(font, 0x00E4), 1);
  EXPECT_EQ(psf::find_glyph(font, 'y'), -1);
  EXPECT_EQ(psf::find_glyph(font, 0x1F600), 3);
  EXPECT_EQ(psf::glyph_row(font, 3, 1)[0], test_row(3, 1));
}

TEST(Psf, WideGlyphRowsTakeTwoBytes) {
  Bytes b = {0x72, 0xB5, 0x4A, 0x86};
  for (uint32_t v : {0u, 32u, 0u, 1u, 6u, 3u, 12u}) put32(b, v);
  for (int i = 0; i < 6; ++i) b.push_back(uint8_t(i));
  psf::Font font;
  std::string error;
  ASSERT_TRUE(psf::read_psf(b.data(), b.size(), font, error)) << error;
  EXPECT_EQ(font.row_bytes, 2);
  EXPECT_EQ(psf::glyph_row(font, 0, 2)[1], 5);
  EXPECT_TRUE(font.unicode.empty());
}

// Malformed files: each is a valid font with one defect.
TEST(Psf, MalformedFilesAreRejected) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  Bytes v1 = reversed_psf1();
  Bytes v2 = small_psf2();
  Bytes bad_magic = v1;
  bad_magic[1] = 0x05;
  Bytes mismatch = v2;
  mismatch[20] = 3;  // bytes per glyph 3 for 2 rows of 1 byte
  Bytes bad_utf8 = v2;
  bad_utf8[32 + 8 + 3] = 0x41;  // continuation byte of U+2591 replaced
  Bytes huge = v2;
  huge[19] = 0x7F;  // glyph count in the hundreds of millions
  Bytes zero_height = v1;
  zero_height[3] = 0;
  const Case cases[] = {
      {"bad magic", bad_magic},
      {"empty", {}},
      {"glyphs cut short", Bytes(v1.begin(), v1.begin() + 4 + 255 * 16)},
      {"version 1 table cut short", Bytes(v1.begin(), v1.end() - 256 * 10 + 3)},
      {"version 1 table cut inside", Bytes(v1.begin(), v1.end() - 1)},
      {"version 2 header cut short", Bytes(v2.begin(), v2.begin() + 20)},
      {"version 2 table cut short", Bytes(v2.begin(), v2.end() - 1)},
      {"bytes per glyph mismatch", mismatch},
      {"bad UTF-8", bad_utf8},
      {"absurd glyph count", huge},
      {"zero height", zero_height},
  };
  for (const Case& c : cases) {
    psf::Font font;
    std::string error;
    EXPECT_FALSE(psf::read_psf(c.bytes.data(), c.bytes.size(), font, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(Cp437, TableIsAlignedAndDistinct) {
  EXPECT_EQ(Cp437CodePoints[0x01], 0x263A);
  EXPECT_EQ(Cp437CodePoints[0x41], 0x0041);
  EXPECT_EQ(Cp437CodePoints[0x7F], 0x2302);
  EXPECT_EQ(Cp437CodePoints[0x80], 0x00C7);
  EXPECT_EQ(Cp437CodePoints[0xB0], 0x2591);
  EXPECT_EQ(Cp437CodePoints[0xC4], 0x2500);
  EXPECT_EQ(Cp437CodePoints[0xDB], 0x2588);
  EXPECT_EQ(Cp437CodePoints[0xE0], 0x03B1);
  EXPECT_EQ(Cp437CodePoints[0xFF], 0x00A0);
  std::set<char32_t> seen(Cp437CodePoints, Cp437CodePoints + 256);
  EXPECT_EQ(seen.size(), 256u);
}

TEST(Cp437, GlyphTableFollowsTheUnicodeTableNotTheGlyphOrder) {
  Bytes b = reversed_psf1();
  psf::Font font;
  std::string error;
  ASSERT_TRUE(psf::read_psf(b.data(), b.size(), font, error)) << error;
  uint8_t glyphs[256][16];
  ASSERT_TRUE(cp437::build_glyph_table(font, glyphs, error)) << error;
  for (int c = 0; c < 256; ++c) {
    for (int r = 0; r < 16; ++r) {
      uint8_t expected = cp437::is_blank(uint8_t(c)) ? 0 : test_row(255 - c, r);
      ASSERT_EQ(glyphs[c][r], expected) << c << " " << r;
    }
  }
}

TEST(Cp437, AlternateCodePointIsUsedWhenThePrimaryIsMissing) {
  Bytes b = reversed_psf1();
  // Entry of glyph 255 - E1h: the sharp s becomes a beta.
  size_t entry = 4 + 256 * 16 + size_t(255 - 0xE1) * 10;
  ASSERT_EQ(b[entry] | b[entry + 1] << 8, 0x00DF);
  b[entry] = 0xB2;
  b[entry + 1] = 0x03;
  psf::Font font;
  std::string error;
  ASSERT_TRUE(psf::read_psf(b.data(), b.size(), font, error)) << error;
  uint8_t glyphs[256][16];
  ASSERT_TRUE(cp437::build_glyph_table(font, glyphs, error)) << error;
  EXPECT_EQ(glyphs[0xE1][0], test_row(255 - 0xE1, 0));
}

TEST(Cp437, GlyphTableFailures) {
  uint8_t glyphs[256][16];
  std::string error;
  psf::Font font;

  Bytes no_table = reversed_psf1(false);
  ASSERT_TRUE(psf::read_psf(no_table.data(), no_table.size(), font, error)) << error;
  EXPECT_FALSE(cp437::build_glyph_table(font, glyphs, error));
  EXPECT_NE(error.find("Unicode"), std::string::npos) << error;

  Bytes short_glyphs = reversed_psf1(true, 14);
  ASSERT_TRUE(psf::read_psf(short_glyphs.data(), short_glyphs.size(), font, error)) << error;
  EXPECT_FALSE(cp437::build_glyph_table(font, glyphs, error));
  EXPECT_NE(error.find("8x14"), std::string::npos) << error;

  // Glyphs for 'A' and the light shade renamed to code points CP437 lacks.
  Bytes missing = reversed_psf1();
  for (int ch : {int('A'), 0xB0}) {
    size_t entry = 4 + 256 * 16 + size_t(255 - ch) * 10;
    missing[entry] = 0x00;
    missing[entry + 1] = 0xE0;  // U+E000, private use
  }
  ASSERT_TRUE(psf::read_psf(missing.data(), missing.size(), font, error)) << error;
  EXPECT_FALSE(cp437::build_glyph_table(font, glyphs, error));
  EXPECT_NE(error.find("41h (U+0041)"), std::string::npos) << error;
  EXPECT_NE(error.find("B0h (U+2591)"), std::string::npos) << error;
}

}  // namespace
