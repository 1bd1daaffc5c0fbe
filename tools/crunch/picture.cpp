// picture.cpp - reading text-picture sources, crunching and uncrunching them.
#include "picture.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "cp437.h"

namespace crunch {
namespace {

// Code bytes of the crunched stream.
constexpr uint8_t CodeLastForeground = 0x0F;  // 00h..0Fh: foreground colour
constexpr uint8_t CodeBackground = 0x10;      // 10h + colour: background 0..7
constexpr uint8_t CodeLastBackground = 0x17;
constexpr uint8_t CodeLineBreak = 0x18;        // next row, column 0
constexpr uint8_t CodeBlankRun = 0x19;         // 19h n: n + 1 blanks
constexpr uint8_t CodeCharacterRun = 0x1A;     // 1Ah n ch: n + 1 cells of ch
constexpr uint8_t CodeToggle = 0x1B;           // attribute bit 7; never written
constexpr uint8_t FirstPlainCharacter = 0x1C;  // bytes from here on are cells
// Parts of an attribute byte.
constexpr uint8_t ForegroundBits = 0x0F;
constexpr uint8_t BackgroundBits = 0x70;
constexpr uint8_t BlinkBit = 0x80;  // blink, or bright background
constexpr uint8_t Blank = 0x20;
constexpr int LongestRun = 256;           // n = 255
constexpr char32_t NullPicture = 0x2400;  // the symbol for byte 00h
constexpr int RowBytes = 2 * Columns;

// ---- reading ----------------------------------------------------------

// Splits text into lines without their line ends (LF or CR LF).
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Decodes the UTF-8 line into code points; false on a malformed sequence.
// A lead byte 0xxxxxxx stands alone, 110xxxxx, 1110xxxx and 11110xxx open
// sequences of 2, 3 and 4 bytes, continued by bytes 10xxxxxx.
bool decode_utf8(const std::string& line, std::vector<char32_t>& out) {
  out.clear();
  for (size_t i = 0; i < line.size();) {
    uint8_t lead = uint8_t(line[i]);
    int extra = lead < 0x80             ? 0
                : (lead & 0xE0) == 0xC0 ? 1
                : (lead & 0xF0) == 0xE0 ? 2
                : (lead & 0xF8) == 0xF0 ? 3
                                        : -1;
    if (extra < 0 || i + size_t(extra) >= line.size() + (extra == 0)) return false;
    char32_t cp = extra == 0 ? lead : char32_t(lead & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
      uint8_t b = uint8_t(line[i + size_t(k)]);
      if ((b & 0xC0) != 0x80) return false;
      cp = cp << 6 | (b & 0x3F);
    }
    out.push_back(cp);
    i += size_t(extra) + 1;
  }
  return true;
}

// The CP437 code of each Unicode character the [chars] grid may hold.
const std::unordered_map<char32_t, uint8_t>& cp437_codes() {
  static const std::unordered_map<char32_t, uint8_t> codes = [] {
    std::unordered_map<char32_t, uint8_t> m;
    m[NullPicture] = 0;
    for (int c = 1; c < 256; ++c) m[Cp437CodePoints[c]] = uint8_t(c);
    return m;
  }();
  return codes;
}

// Value of a colour digit, or -1 for `.`, or -2 for anything else.
int colour_digit(char32_t c) {
  if (c == '.') return -1;
  if (c >= '0' && c <= '9') return int(c - '0');
  if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
  return -2;
}

std::string at_line(size_t index, const std::string& reason) {
  return "line " + std::to_string(index + 1) + ": " + reason;
}

}  // namespace

bool parse_picture(const std::string& text, Picture& picture, std::string& error) {
  static const char* const Sections[3] = {"[chars]", "[fg]", "[bg]"};
  std::vector<std::string> lines = split_lines(text);
  // grid[s][r]: the 80 code points of row r in section s.
  std::vector<char32_t> grid[3][Rows];
  size_t header_line[3] = {0, 0, 0};
  int section = -1, row = Rows;
  std::vector<char32_t> cps;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      if (row != Rows && section >= 0) {
        error = at_line(i, std::string(Sections[section]) + " has " + std::to_string(row) +
                               " grid lines, needs 25");
        return false;
      }
      if (section == 2 || line != Sections[section + 1]) {
        error = at_line(
            i, section == 2 ? "text after [bg]" : std::string("expected ") + Sections[section + 1]);
        return false;
      }
      header_line[++section] = i;
      row = 0;
      continue;
    }
    if (line[0] != '|') {
      error = at_line(i, "expected a comment, a section name or a grid line");
      return false;
    }
    if (section < 0 || row == Rows) {
      error = at_line(i, section < 0 ? "grid line before [chars]" : "more than 25 grid lines");
      return false;
    }
    if (!decode_utf8(line, cps)) {
      error = at_line(i, "not valid UTF-8");
      return false;
    }
    if (cps.size() != Columns + 2 || cps.back() != '|') {
      error = at_line(i, "a grid line is | + 80 cells + |, this one has " +
                             std::to_string(cps.size() < 2 ? 0 : cps.size() - 2) + " cells" +
                             (cps.back() == '|' ? "" : " or lacks its closing |"));
      return false;
    }
    grid[section][row++] = std::vector<char32_t>(cps.begin() + 1, cps.end() - 1);
  }
  if (section != 2 || row != Rows) {
    error = section < 0
                ? "no [chars] section"
                : std::string(Sections[section]) + " ends after " + std::to_string(row) +
                      " grid lines" + (section < 2 ? " and later sections are missing" : "");
    return false;
  }

  const auto& codes = cp437_codes();
  for (int r = 0; r < Rows; ++r) {
    bool tail = false;
    for (int c = 0; c < Columns; ++c) {
      std::string where = "row " + std::to_string(r) + " column " + std::to_string(c);
      int fg = colour_digit(grid[1][r][size_t(c)]);
      int bg = colour_digit(grid[2][r][size_t(c)]);
      char32_t ch = grid[0][r][size_t(c)];
      Cell& cell = picture.cells[r][c];
      if (fg == -2 || bg == -2 || bg > 7) {
        error = at_line(
            header_line[fg == -2 ? 1 : 2] + 1 + size_t(r),
            where + ": " + (fg == -2 ? "foreground is 0..F or ." : "background is 0..7 or ."));
        return false;
      }
      if ((fg < 0) != (bg < 0)) {
        error = at_line(header_line[2] + 1 + size_t(r),
                        where + ": [fg] and [bg] must have . in the same cells");
        return false;
      }
      if (fg < 0) {
        if (ch != ' ') {
          error = at_line(header_line[0] + 1 + size_t(r),
                          where + ": an undescribed cell holds a blank");
          return false;
        }
        tail = true;
        cell = Cell{false, Blank, 0, 0};
        continue;
      }
      if (tail) {
        error = at_line(header_line[1] + 1 + size_t(r),
                        where + ": undescribed cells (.) must end their row");
        return false;
      }
      auto code = codes.find(ch);
      if (code == codes.end()) {
        error = at_line(
            header_line[0] + 1 + size_t(r), where + ": U+" + [&] {
              char hex[16];
              std::snprintf(hex, sizeof hex, "%04X", unsigned(ch));
              return std::string(hex);
            }() + " is not a CP437 character");
        return false;
      }
      cell = Cell{true, code->second, uint8_t(fg), uint8_t(bg)};
    }
  }
  return true;
}

// ---- encoding ---------------------------------------------------------

namespace {

// Bytes of the colour codes that turn attribute from into attribute to.
int change_cost(uint8_t from, uint8_t to) {
  return ((from & ForegroundBits) != (to & ForegroundBits)) +
         ((from & BackgroundBits) != (to & BackgroundBits));
}

// Appends the colour codes that turn attribute from into to.
void put_change(std::vector<uint8_t>& out, uint8_t from, uint8_t to) {
  if ((from & ForegroundBits) != (to & ForegroundBits)) out.push_back(uint8_t(to & ForegroundBits));
  if ((from & BackgroundBits) != (to & BackgroundBits))
    out.push_back(uint8_t(CodeBackground + ((to & BackgroundBits) >> 4)));
}

// How one step of a row is written: `count` cells as singles or as a run.
enum class Step : uint8_t { Single, BlankRun, CharacterRun };

// Bytes of writing count equal cells of character ch in one step, or 0 if
// that step cannot write them.
int step_cost(Step step, uint8_t ch, int count) {
  switch (step) {
    case Step::Single: return count == 1 && ch >= FirstPlainCharacter ? 1 : 0;
    case Step::BlankRun: return ch == Blank ? 2 : 0;
    case Step::CharacterRun: return 3;
  }
  return 0;
}

// Writes row's described cells with the fewest bytes, starting from
// attribute; returns the attribute after the row.  Shortest path over cell
// positions: after the first cell the attribute is always that of the last
// cell written, so one cost per position suffices.
uint8_t encode_row(const Cell* row, uint8_t attribute, std::vector<uint8_t>& out) {
  int length = 0;
  while (length < Columns && row[length].described) ++length;
  constexpr int Unreached = 1 << 30;
  int best[Columns + 1];
  int from[Columns + 1];
  Step how[Columns + 1];
  for (int i = 0; i <= Columns; ++i) best[i] = Unreached;
  best[0] = 0;
  for (int i = 0; i < length; ++i) {
    if (best[i] == Unreached) continue;
    uint8_t before = i == 0 ? attribute : attribute_of(row[i - 1]);
    uint8_t attr = attribute_of(row[i]);
    uint8_t ch = row[i].character;
    int base = best[i] + change_cost(before, attr);
    for (int k = 1; i + k <= length && k <= LongestRun; ++k) {
      const Cell& last = row[i + k - 1];
      if (last.character != ch || attribute_of(last) != attr) break;
      for (Step step : {Step::Single, Step::BlankRun, Step::CharacterRun}) {
        int cost = step_cost(step, ch, k);
        if (cost == 0 || base + cost >= best[i + k]) continue;
        best[i + k] = base + cost;
        from[i + k] = i;
        how[i + k] = step;
      }
    }
  }
  // Walk the chosen steps back from the row's end, then write them forward.
  std::vector<int> ends;
  for (int end = length; end > 0; end = from[end]) ends.push_back(end);
  for (size_t s = ends.size(); s-- > 0;) {
    int end = ends[s], start = from[end];
    uint8_t attr = attribute_of(row[start]);
    put_change(out, attribute, attr);
    attribute = attr;
    uint8_t ch = row[start].character;
    uint8_t n = uint8_t(end - start - 1);
    switch (how[end]) {
      case Step::Single: out.push_back(ch); break;
      case Step::BlankRun: out.insert(out.end(), {CodeBlankRun, n}); break;
      case Step::CharacterRun: out.insert(out.end(), {CodeCharacterRun, n, ch}); break;
    }
  }
  out.push_back(CodeLineBreak);
  return attribute;
}

}  // namespace

std::vector<uint8_t> encode_picture(const Picture& picture) {
  // The opening foreground is that of the first described cell, so that the
  // first row usually needs no further code; a blank picture uses grey.
  uint8_t foreground = 7;
  bool found = false;
  for (int r = 0; r < Rows && !found; ++r)
    for (int c = 0; c < Columns && !found; ++c)
      if (picture.cells[r][c].described) {
        foreground = picture.cells[r][c].foreground;
        found = true;
      }
  std::vector<uint8_t> out = {foreground, CodeBackground};
  uint8_t attribute = foreground;
  for (int r = 0; r < Rows; ++r) attribute = encode_row(picture.cells[r], attribute, out);
  return out;
}

// ---- decoding ---------------------------------------------------------

void decode_stream(const uint8_t* stream, size_t size, uint8_t* page) {
  uint8_t attribute = 0;
  size_t position = 0, row_start = 0;
  auto put = [&](uint8_t ch, size_t count) {
    for (size_t k = 0; k < count; ++k, position += 2)
      if (position + 1 < PageBytes) {
        page[position] = ch;
        page[position + 1] = attribute;
      }
  };
  for (size_t i = 0; i < size;) {
    uint8_t code = stream[i];
    if (code <= CodeLastForeground) {
      attribute = uint8_t((attribute & BackgroundBits) | code);
    } else if (code <= CodeLastBackground) {
      attribute = uint8_t((attribute & (BlinkBit | ForegroundBits)) | (code - CodeBackground) << 4);
    } else if (code == CodeLineBreak) {
      row_start += RowBytes;
      position = row_start;
    } else if (code == CodeBlankRun) {
      if (i + 1 >= size) return;
      put(Blank, size_t(stream[i + 1]) + 1);
      i += 2;
      continue;
    } else if (code == CodeCharacterRun) {
      if (i + 2 >= size) return;
      put(stream[i + 2], size_t(stream[i + 1]) + 1);
      i += 3;
      continue;
    } else if (code == CodeToggle) {
      attribute = uint8_t(attribute ^ BlinkBit);
    } else {
      put(code, 1);
    }
    ++i;
  }
}

bool round_trips(const Picture& picture, const std::vector<uint8_t>& stream, std::string& error) {
  // Undescribed cells must keep either filler; described ones ignore it.
  for (uint8_t filler : {uint8_t(0x00), uint8_t(0xFF)}) {
    uint8_t page[PageBytes];
    std::memset(page, filler, sizeof page);
    decode_stream(stream.data(), stream.size(), page);
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Columns; ++c) {
        const Cell& cell = picture.cells[r][c];
        const uint8_t* got = page + 2 * (r * Columns + c);
        bool ok = cell.described ? got[0] == cell.character && got[1] == attribute_of(cell)
                                 : got[0] == filler && got[1] == filler;
        if (!ok) {
          error = "row " + std::to_string(r) + " column " + std::to_string(c) + " decodes wrong";
          return false;
        }
      }
  }
  return true;
}

}  // namespace crunch
