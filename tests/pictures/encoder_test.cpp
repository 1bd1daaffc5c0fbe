// The two encoders on small fixtures: what the text-picture reader accepts
// and rejects, which elements the crunch encoder picks, and the CGA run code.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cga_image.h"
#include "picture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A source whose rows are all undescribed except those given in rows:
// {row, chars, fg, bg} with the three strings as long as the described part.
struct Row {
  int row;
  std::string chars, fg, bg;  // chars in UTF-8
};

std::string source(const std::vector<Row>& rows) {
  std::string grid[3][crunch::Rows];
  for (int r = 0; r < crunch::Rows; ++r) {
    grid[0][r] = std::string(80, ' ');
    grid[1][r] = grid[2][r] = std::string(80, '.');
  }
  for (const Row& row : rows) {
    // chars may hold multi-byte characters: pad by counting code points.
    size_t points = 0;
    for (char ch : row.chars) points += (uint8_t(ch) & 0xC0) != 0x80;
    grid[0][row.row] = row.chars + std::string(80 - points, ' ');
    grid[1][row.row] = row.fg + std::string(80 - row.fg.size(), '.');
    grid[2][row.row] = row.bg + std::string(80 - row.bg.size(), '.');
  }
  std::string text = "# fixture\n";
  const char* names[3] = {"[chars]", "[fg]", "[bg]"};
  for (int s = 0; s < 3; ++s) {
    text += std::string(names[s]) + "\n";
    for (int r = 0; r < crunch::Rows; ++r) text += "|" + grid[s][r] + "|\n";
  }
  return text;
}

// The stream of a source whose only described row is row 0.
Bytes encode_row0(const std::string& chars, const std::string& fg, const std::string& bg) {
  static crunch::Picture picture;
  std::string error;
  EXPECT_TRUE(crunch::parse_picture(source({{0, chars, fg, bg}}), picture, error)) << error;
  return crunch::encode_picture(picture);
}

// Row 0's bytes: between the two opening codes and the 25 line breaks.
Bytes row0(const Bytes& stream) {
  EXPECT_GE(stream.size(), 2u + 25u);
  return Bytes(stream.begin() + 2, stream.end() - 25);
}

TEST(CrunchEncoder, PicksTheShortestElements) {
  struct Case {
    const char* what;
    std::string chars, fg, bg;
    Bytes row;
  };
  const Case cases[] = {
      {"plain characters, one colour", "AB", "77", "00", {0x41, 0x42}},
      {"three blanks become a blank run", "A   ", "7777", "0000", {0x41, 0x19, 0x02}},
      {"four equal characters become a run", "████", "7777", "0000", {0x1A, 0x03, 0xDB}},
      {"a code-valued character is a run of one",
       "A☺A",
       "777",
       "000",
       {0x41, 0x1A, 0x00, 0x01, 0x41}},
      {"bytes 1Ch..1Fh are written as characters", "∟", "7", "0", {0x1C}},
      {"byte 00h from its symbol", "␀", "7", "0", {0x1A, 0x00, 0x00}},
      {"a foreground change keeps the background", "AB", "7E", "11", {0x11, 0x41, 0x0E, 0x42}},
      {"a background change keeps the foreground", "AB", "77", "02", {0x41, 0x12, 0x42}},
      {"both change", "AB", "7E", "02", {0x41, 0x0E, 0x12, 0x42}},
      {"a blank of another foreground breaks the run",
       "A  A",
       "7707",
       "0000",
       {0x41, 0x20, 0x00, 0x20, 0x07, 0x41}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes stream = encode_row0(c.chars, c.fg, c.bg);
    ASSERT_EQ(stream[0], 0x07);  // the first cell's foreground
    ASSERT_EQ(stream[1], 0x10);  // background 0
    EXPECT_EQ(row0(stream), c.row);
  }
}

TEST(CrunchEncoder, WholeRowsRoundTripAndCarryColoursAcrossRows) {
  // Two full rows of mixed content: runs longer than the row's remainder,
  // colour changes, and row 1 starting in row 0's last colours.
  std::string chars0, fg0, bg0, chars1, fg1, bg1;
  for (int c = 0; c < 80; ++c) {
    chars0 += c < 40 ? "▒" : c % 7 == 0 ? "♥" : " ";
    fg0 += "0123456789ABCDEF"[c / 5];
    bg0 += char('0' + c / 12 % 8);
    chars1 += "░";
    fg1 += "F";
    bg1 += "6";
  }
  crunch::Picture picture;
  std::string error;
  ASSERT_TRUE(
      crunch::parse_picture(source({{3, chars0, fg0, bg0}, {4, chars1, fg1, bg1}}), picture, error))
      << error;
  Bytes stream = crunch::encode_picture(picture);
  EXPECT_TRUE(crunch::round_trips(picture, stream, error)) << error;
  // Row 4 is one colour: given row 3 ends in F on 6, it is a single run.
  // The stream ends: row 3's break, row 4 as one run, its break, 20 breaks.
  Bytes tail(stream.end() - 25, stream.end() - 20);
  EXPECT_EQ(tail, (Bytes{0x18, 0x1A, 0x4F, 0xB0, 0x18}));
}

TEST(CrunchReader, RejectsMalformedSources) {
  std::string good = source({{0, "AB", "7E", "01"}});
  struct Case {
    const char* what;
    std::string from, to;  // the first occurrence of from replaced by to
    const char* reason;
  };
  const Case cases[] = {
      {"short grid line", "|AB ", "|AB", "has 79 cells"},
      {"missing closing bar", std::string(78, ' ') + "|\n[fg]", std::string(79, ' ') + "\n[fg]",
       "closing |"},
      {"sections out of order", "[fg]", "[bg]", "expected [fg]"},
      {"foreground not hex", "|7E", "|7G", "foreground is 0..F"},
      {"background above 7", "|01", "|08", "background is 0..7"},
      {"dot in one colour only", "|01", "|.1", "same cells"},
      {"character outside CP437", "|AB", "|A€", "not a CP437 character"},
      {"undescribed cell not blank", "|AB  ", "|ABx ", "holds a blank"},
      {"stray text", "[bg]\n", "[bg]\nhello\n", "expected a comment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = good;
    size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    crunch::Picture picture;
    std::string error;
    EXPECT_FALSE(crunch::parse_picture(text, picture, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  crunch::Picture picture;
  std::string error;
  std::string short_section = good;
  short_section.erase(short_section.rfind("|"), std::string::npos);
  short_section.erase(short_section.rfind("\n") + 1);
  EXPECT_FALSE(crunch::parse_picture(short_section, picture, error));
  EXPECT_NE(error.find("24 grid lines"), std::string::npos) << error;
  EXPECT_FALSE(crunch::parse_picture(source({{0, " B", ".E", ".1"}}), picture, error));
  EXPECT_NE(error.find("must end their row"), std::string::npos) << error;
  EXPECT_TRUE(crunch::parse_picture(good, picture, error)) << error;
}

TEST(CgaRuns, EncodesAndDecodes) {
  struct Case {
    const char* what;
    Bytes bytes, stream;
  };
  const Case cases[] = {
      {"a plain byte", {0x7F}, {0x7F}},
      {"two equal plain bytes stay plain", {0x55, 0x55}, {0x55, 0x55}},
      {"three become a run", {0x55, 0x55, 0x55}, {0xC2, 0x55}},
      {"a byte of C0h or above is a run of one", {0xFF}, {0xC0, 0xFF}},
      {"65 zeros: a run of 64 and a plain byte", Bytes(65, 0), {0xFF, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(cgapic::encode_runs(c.bytes), c.stream);
    EXPECT_EQ(cgapic::decode_runs(c.stream), c.bytes);
  }
  EXPECT_EQ(cgapic::decode_runs({0xC3, 0x55}), Bytes(4, 0x55));
  EXPECT_EQ(cgapic::decode_runs({0x12, 0xC5}), Bytes{0x12});  // a run cut off: nothing
}

TEST(CgaRuns, PackingPutsLinesInTheirBanks) {
  static cgapic::CgaPixels pixels{};
  pixels.index[0][0] = 3;    // line 0, pixel 0: byte 0, bits 7-6
  pixels.index[1][319] = 1;  // line 1, last pixel: byte 2000h + 79, bits 1-0
  pixels.index[199][4] = 2;  // line 199: byte 2000h + 80*99 + 1, bits 7-6
  Bytes memory = cgapic::pack_memory(pixels);
  ASSERT_EQ(memory.size(), 0x3F40u);
  EXPECT_EQ(memory[0], 0xC0);
  EXPECT_EQ(memory[0x2000 + 79], 0x01);
  EXPECT_EQ(memory[0x2000 + 80 * 99 + 1], 0x80);
  size_t set = 0;
  for (uint8_t b : memory) set += b != 0;
  EXPECT_EQ(set, 3u);
  static cgapic::CgaPixels again;
  cgapic::unpack_memory(memory, again);
  EXPECT_EQ(std::memcmp(&pixels, &again, sizeof pixels), 0);
}

}  // namespace
