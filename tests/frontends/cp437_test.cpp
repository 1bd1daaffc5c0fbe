// The CP437 table, its inverse and UTF-8 encoding.
#include "devices/cp437/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Glyph {
  uint8_t code;
  char32_t unicode;
};

TEST(Cp437, KnownGlyphs) {
  const Glyph cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x0D, U'\u266A'}, {0x1B, U'\u2190'}, {0x20, U' '},
      {0x41, U'A'},      {0x7F, U'\u2302'}, {0x84, U'\u00E4'}, {0x94, U'\u00F6'}, {0x8E, U'\u00C4'},
      {0xB0, U'\u2591'}, {0xB2, U'\u2593'}, {0xC4, U'\u2500'}, {0xDB, U'\u2588'}, {0xDC, U'\u2584'},
      {0xDF, U'\u2580'}, {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'}, {0xFF, U' '},
  };
  for (const Glyph& g : cases) EXPECT_EQ(cp437_to_unicode(g.code), g.unicode) << int(g.code);
}

TEST(Cp437, EveryVisibleCodeComesBack) {
  // 00h and FFh are blank and come back as the space; every other code has
  // a glyph of its own.
  for (int code = 1; code < 0xFF; ++code)
    EXPECT_EQ(cp437_from_unicode(cp437_to_unicode(uint8_t(code))), code) << code;
  EXPECT_EQ(cp437_from_unicode(U'\u20AC'), -1);  // the euro sign is not in the set
  EXPECT_EQ(cp437_from_unicode(U'\r'), 13);      // controls stay themselves
}

TEST(Cp437, Utf8Lengths) {
  struct Case {
    char32_t cp;
    const char* bytes;
  } const cases[] = {
      {U'A', "A"},
      {U'\u00E4', "\xC3\xA4"},
      {U'\u2591', "\xE2\x96\x91"},
      {U'\U0001FB00', "\xF0\x9F\xAC\x80"},
  };
  for (const Case& c : cases) {
    char out[4];
    std::size_t n = utf8_encode(c.cp, out);
    EXPECT_EQ(std::string(out, n), c.bytes);
    char32_t back = 0;
    EXPECT_EQ(utf8_decode(c.bytes, back), n);
    EXPECT_EQ(back, c.cp);
  }
  // Broken text: a lone continuation byte, a cut-off sequence, the end.
  char32_t cp = 0;
  EXPECT_EQ(utf8_decode("\x80"
                        "A",
                        cp),
            1u);
  EXPECT_EQ(cp, U'\uFFFD');
  EXPECT_EQ(utf8_decode("\xE2\x96", cp), 1u);
  EXPECT_EQ(cp, U'\uFFFD');
  EXPECT_EQ(utf8_decode("", cp), 0u);
  char out[4];
  EXPECT_EQ(std::string(out, cp437_utf8(0xB0, out)), "\xE2\x96\x91");
}

}  // namespace
