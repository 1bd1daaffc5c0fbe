// psf.cpp - parsing PC Screen Font files, versions 1 and 2.
#include "psf.h"

#include <algorithm>

namespace psf {
namespace {

// Version 1 header: magic, mode, height.  Mode bits as named below.
constexpr uint8_t Psf1Magic0 = 0x36;
constexpr uint8_t Psf1Magic1 = 0x04;
constexpr uint8_t Psf1Mode512 = 0x01;    // 512 glyphs instead of 256
constexpr uint8_t Psf1ModeTable = 0x06;  // either bit: a Unicode table follows
constexpr size_t Psf1HeaderSize = 4;
constexpr uint16_t Psf1Separator = 0xFFFF;  // ends one glyph's entry
constexpr uint16_t Psf1SequenceStart = 0xFFFE;

// Version 2 header: 4 magic bytes and 8 little-endian 32-bit fields.
constexpr uint8_t Psf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr size_t Psf2HeaderSize = 32;
constexpr uint32_t Psf2FlagTable = 0x01;
constexpr uint8_t Psf2Separator = 0xFF;
constexpr uint8_t Psf2SequenceStart = 0xFE;

// Upper bounds that keep a hostile header from asking for absurd sizes.
constexpr uint32_t MaxGlyphs = 65536;
constexpr uint32_t MaxSide = 256;

uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Adds cp -> g unless cp already has a glyph.
void add_mapping(Font& font, uint32_t cp, int g) {
  if (find_glyph(font, cp) < 0) font.unicode.emplace_back(cp, g);
}

// Version 1 table: one entry per glyph, 16-bit code points up to FFFFh.
bool read_table1(const uint8_t* p, const uint8_t* end, Font& font, std::string& error) {
  for (int g = 0; g < font.glyph_count; ++g) {
    bool in_sequence = false;
    for (;;) {
      if (end - p < 2) {
        error = "Unicode table ends inside the entry of glyph " + std::to_string(g);
        return false;
      }
      uint16_t cp = uint16_t(p[0] | p[1] << 8);
      p += 2;
      if (cp == Psf1Separator) break;
      if (cp == Psf1SequenceStart)
        in_sequence = true;
      else if (!in_sequence)
        add_mapping(font, cp, g);
    }
  }
  return true;
}

// Decodes one UTF-8 character at p (before end) into cp; returns its length,
// or 0 when the bytes are not a well-formed character.
int decode_utf8(const uint8_t* p, const uint8_t* end, uint32_t& cp) {
  uint8_t b = p[0];
  int n;
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  if ((b & 0xE0) == 0xC0) {
    cp = b & 0x1Fu;
    n = 2;
  } else if ((b & 0xF0) == 0xE0) {
    cp = b & 0x0Fu;
    n = 3;
  } else if ((b & 0xF8) == 0xF0) {
    cp = b & 0x07u;
    n = 4;
  } else
    return 0;
  if (end - p < n) return 0;
  for (int i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (p[i] & 0x3Fu);
  }
  return n;
}

// Version 2 table: one entry per glyph, UTF-8 characters.
bool read_table2(const uint8_t* p, const uint8_t* end, Font& font, std::string& error) {
  for (int g = 0; g < font.glyph_count; ++g) {
    bool in_sequence = false;
    for (;;) {
      if (p == end) {
        error = "Unicode table ends inside the entry of glyph " + std::to_string(g);
        return false;
      }
      if (*p == Psf2Separator) {
        ++p;
        break;
      }
      if (*p == Psf2SequenceStart) {
        ++p;
        in_sequence = true;
        continue;
      }
      uint32_t cp;
      int n = decode_utf8(p, end, cp);
      if (n == 0) {
        error = "bad UTF-8 in the Unicode entry of glyph " + std::to_string(g);
        return false;
      }
      p += n;
      if (!in_sequence) add_mapping(font, cp, g);
    }
  }
  return true;
}

// Copies the glyph bitmaps that start at p, checking that they fit.
bool take_glyphs(const uint8_t*& p, const uint8_t* end, size_t glyph_bytes, Font& font,
                 std::string& error) {
  size_t total = size_t(font.glyph_count) * glyph_bytes;
  if (size_t(end - p) < total) {
    error = "file too short for " + std::to_string(font.glyph_count) + " glyphs";
    return false;
  }
  font.glyphs.assign(p, p + total);
  p += total;
  return true;
}

bool read_psf1(const uint8_t* bytes, size_t size, Font& font, std::string& error) {
  uint8_t mode = bytes[2];
  font.glyph_count = (mode & Psf1Mode512) ? 512 : 256;
  font.width = 8;
  font.height = bytes[3];
  font.row_bytes = 1;
  if (font.height == 0) {
    error = "glyph height 0";
    return false;
  }
  const uint8_t* p = bytes + Psf1HeaderSize;
  const uint8_t* end = bytes + size;
  if (!take_glyphs(p, end, size_t(font.height), font, error)) return false;
  if (mode & Psf1ModeTable) return read_table1(p, end, font, error);
  return true;
}

bool read_psf2(const uint8_t* bytes, size_t size, Font& font, std::string& error) {
  if (size < Psf2HeaderSize) {
    error = "file too short for its header";
    return false;
  }
  uint32_t header_size = le32(bytes + 8);
  uint32_t flags = le32(bytes + 12);
  uint32_t count = le32(bytes + 16);
  uint32_t glyph_bytes = le32(bytes + 20);
  uint32_t height = le32(bytes + 24);
  uint32_t width = le32(bytes + 28);
  if (count == 0 || count > MaxGlyphs || width == 0 || width > MaxSide || height == 0 ||
      height > MaxSide) {
    error = "unreasonable glyph count or size in the header";
    return false;
  }
  font.glyph_count = int(count);
  font.width = int(width);
  font.height = int(height);
  font.row_bytes = int((width + 7) / 8);
  if (glyph_bytes != height * uint32_t(font.row_bytes)) {
    error = "bytes per glyph do not match the glyph size";
    return false;
  }
  if (header_size < Psf2HeaderSize || header_size > size) {
    error = "bad header size";
    return false;
  }
  const uint8_t* p = bytes + header_size;
  const uint8_t* end = bytes + size;
  if (!take_glyphs(p, end, glyph_bytes, font, error)) return false;
  if (flags & Psf2FlagTable) return read_table2(p, end, font, error);
  return true;
}

}  // namespace

bool read_psf(const uint8_t* bytes, size_t size, Font& font, std::string& error) {
  font = Font{};
  if (size >= Psf1HeaderSize && bytes[0] == Psf1Magic0 && bytes[1] == Psf1Magic1)
    return read_psf1(bytes, size, font, error);
  if (size >= 4 && std::equal(Psf2Magic, Psf2Magic + 4, bytes))
    return read_psf2(bytes, size, font, error);
  error = "not a PSF font (bad magic)";
  return false;
}

int find_glyph(const Font& font, uint32_t cp) {
  for (const auto& [point, g] : font.unicode)
    if (point == cp) return g;
  return -1;
}

const uint8_t* glyph_row(const Font& font, int g, int r) {
  return font.glyphs.data() +
         (size_t(g) * size_t(font.height) + size_t(r)) * size_t(font.row_bytes);
}

}  // namespace psf
