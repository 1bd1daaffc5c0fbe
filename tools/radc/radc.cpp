// radc - the tune compiler: tracker-like text in, RAD version 1.0 bytes out.
//
//   radc TUNE.txt OUT.cpp [OUT.rad]
//
// OUT.cpp defines RadTune and RadTuneLength (src/data/data.h); OUT.rad, when
// named, gets the same bytes as a file that a RAD tracker loads.
//
// The text, one statement a line; ';' starts a comment to the end of a line:
//
//   speed 3                 initial ticks per line, 0..31 (flags bits 0-4)
//   slowtimer               flags bit 6: the tune is paced at 18.2 Hz
//   instrument 3 snare      number 1..31 and a name (the name is not stored)
//     mod mult=2 tl=0 ksl=0 ar=15 dr=7 sl=15 rr=7 ws=0 [am] [vib] [eg] [ksr]
//     car ...same keys...   (each key optional, 0 when left out)
//     fb=7 add              feedback 0..7 and the connection: fm or add
//   order 0 1 2 3 ...       the order list: pattern numbers 0..31
//   pattern 0               the rows that follow, up to the next pattern
//   LL | cell | cell | ... nine cells, one per channel, LL the line 00..63
//
// A cell is "NOTE INS EFF": NOTE is a note name, sharp or dash, and octave
// (C-4, C#4 ... B-7; RAD counts its octave from C sharp, so C-n is stored
// as note 12 of octave n - 1), "OFF" for key off, or "---"; INS is the
// instrument 01..31 or ".."; EFF is an effect digit 0-F and a decimal
// parameter 00..99, or "...".  Rows run in ascending line order; lines that
// are left out or hold only empty cells store nothing.  The last stored row
// of a pattern gets the last-record flag; a pattern without rows is stored
// as offset 0.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int Channels = 9;
constexpr int Lines = 64;
constexpr int Patterns = 32;
constexpr int Instruments = 31;

struct Operator {
  int mult = 0, tl = 0, ksl = 0, ar = 0, dr = 0, sl = 0, rr = 0, ws = 0;
  bool am = false, vib = false, eg = false, ksr = false;
};

struct Instrument {
  bool defined = false;
  Operator mod, car;
  int fb = 0;
  bool additive = false;
};

struct Cell {
  uint8_t note = 0;  // RAD note byte without instrument bit
  int instrument = 0;
  int effect = 0, param = 0;
  bool empty() const { return note == 0 && instrument == 0 && effect == 0; }
};

struct Pattern {
  std::map<int, std::vector<Cell>> rows;  // line -> nine cells
};

std::string source_name;
int source_line = 0;

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "%s:%d: %s\n", source_name.c_str(), source_line, message.c_str());
  std::exit(1);
}

int number(const std::string& text, int low, int high, const char* what) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != 0 || v < low || v > high)
    fail(std::string("bad ") + what + " '" + text + "' (" + std::to_string(low) + ".." +
         std::to_string(high) + ")");
  return int(v);
}

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// Reads "key=value" and flag words into an operator.
void parse_operator(std::istringstream& in, Operator& op) {
  std::string word;
  while (in >> word) {
    if (word == "am") {
      op.am = true;
      continue;
    }
    if (word == "vib") {
      op.vib = true;
      continue;
    }
    if (word == "eg") {
      op.eg = true;
      continue;
    }
    if (word == "ksr") {
      op.ksr = true;
      continue;
    }
    size_t eq = word.find('=');
    if (eq == std::string::npos) fail("expected key=value, got '" + word + "'");
    std::string key = word.substr(0, eq), value = word.substr(eq + 1);
    if (key == "mult")
      op.mult = number(value, 0, 15, "mult");
    else if (key == "tl")
      op.tl = number(value, 0, 63, "tl");
    else if (key == "ksl")
      op.ksl = number(value, 0, 3, "ksl");
    else if (key == "ar")
      op.ar = number(value, 0, 15, "ar");
    else if (key == "dr")
      op.dr = number(value, 0, 15, "dr");
    else if (key == "sl")
      op.sl = number(value, 0, 15, "sl");
    else if (key == "rr")
      op.rr = number(value, 0, 15, "rr");
    else if (key == "ws")
      op.ws = number(value, 0, 3, "ws");
    else
      fail("unknown operator key '" + key + "'");
  }
}

// Semitone of a note letter above C.
int semitone(char letter) {
  switch (letter) {
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    case 'A': return 9;
    case 'B': return 11;
    default: return -1;
  }
}

Cell parse_cell(const std::string& text) {
  std::istringstream in(text);
  std::string n, i, e, extra;
  if (!(in >> n >> i >> e) || (in >> extra)) fail("a cell is 'NOTE INS EFF', got '" + text + "'");
  Cell c;
  if (n == "OFF") {
    c.note = 15;
  } else if (n != "---") {
    if (n.size() != 3 || semitone(n[0]) < 0 || (n[1] != '-' && n[1] != '#') ||
        !std::isdigit(uint8_t(n[2])))
      fail("bad note '" + n + "'");
    int s = semitone(n[0]) + (n[1] == '#' ? 1 : 0);
    if (n[1] == '#' && (n[0] == 'E' || n[0] == 'B')) fail("bad note '" + n + "'");
    int octave = n[2] - '0';
    // RAD: note 1 is C sharp of octave o, note 12 the C above it.
    int rad_note = s == 0 ? 12 : s;
    int rad_octave = s == 0 ? octave - 1 : octave;
    if (rad_octave < 0 || rad_octave > 7) fail("note '" + n + "' is outside the eight octaves");
    c.note = uint8_t(rad_octave << 4 | rad_note);
  }
  if (i != "..") c.instrument = number(i, 1, Instruments, "instrument");
  if (e != "...") {
    if (e.size() != 3 || !std::isxdigit(uint8_t(e[0]))) fail("bad effect '" + e + "'");
    c.effect = int(std::strtol(e.substr(0, 1).c_str(), nullptr, 16));
    c.param = number(e.substr(1), 0, 99, "effect parameter");
    if (c.effect == 0 && c.param != 0) fail("effect 0 takes no parameter");
  }
  if (c.instrument != 0 && c.note == 0) fail("an instrument needs a note");
  return c;
}

struct Tune {
  int speed = -1;
  bool slow_timer = false;
  Instrument instruments[Instruments + 1];
  std::vector<int> orders;
  Pattern patterns[Patterns];
  bool pattern_seen[Patterns] = {};
};

Tune parse(std::istream& in) {
  Tune t;
  std::string raw;
  Instrument* current = nullptr;
  int pattern = -1, last_line = -1;
  while (std::getline(in, raw)) {
    source_line++;
    std::string line = trim(raw.substr(0, raw.find(';')));
    if (line.empty()) continue;
    std::istringstream words(line);
    std::string head;
    words >> head;
    if (std::isdigit(uint8_t(head[0]))) {
      if (pattern < 0) fail("a row outside a pattern");
      std::vector<std::string> parts;
      std::string part;
      std::istringstream cells(line);
      while (std::getline(cells, part, '|')) parts.push_back(trim(part));
      if (parts.size() != Channels + 1) fail("a row has a line number and nine cells");
      int n = number(parts[0], 0, Lines - 1, "line");
      if (n <= last_line) fail("rows must be in ascending line order");
      last_line = n;
      std::vector<Cell> row;
      bool any = false;
      for (int k = 0; k < Channels; k++) {
        row.push_back(parse_cell(parts[k + 1]));
        if (row.back().instrument != 0 && !t.instruments[row.back().instrument].defined)
          fail("instrument " + std::to_string(row.back().instrument) + " is not defined");
        any |= !row.back().empty();
      }
      if (any) t.patterns[pattern].rows[n] = row;
      continue;
    }
    if (head == "speed") {
      std::string v;
      words >> v;
      t.speed = number(v, 0, 31, "speed");
    } else if (head == "slowtimer") {
      t.slow_timer = true;
    } else if (head == "instrument") {
      std::string v;
      words >> v;
      int n = number(v, 1, Instruments, "instrument number");
      if (t.instruments[n].defined) fail("instrument " + v + " defined twice");
      current = &t.instruments[n];
      current->defined = true;
      pattern = -1;
    } else if (head == "mod" || head == "car") {
      if (current == nullptr) fail("an operator outside an instrument");
      parse_operator(words, head == "mod" ? current->mod : current->car);
    } else if (head.rfind("fb=", 0) == 0) {
      if (current == nullptr) fail("feedback outside an instrument");
      current->fb = number(head.substr(3), 0, 7, "feedback");
      std::string conn;
      words >> conn;
      if (conn != "fm" && conn != "add") fail("connection is fm or add");
      current->additive = conn == "add";
    } else if (head == "order") {
      std::string v;
      while (words >> v) t.orders.push_back(number(v, 0, Patterns - 1, "order entry"));
    } else if (head == "pattern") {
      std::string v;
      words >> v;
      pattern = number(v, 0, Patterns - 1, "pattern number");
      if (t.pattern_seen[pattern]) fail("pattern " + v + " written twice");
      t.pattern_seen[pattern] = true;
      last_line = -1;
      current = nullptr;
    } else {
      fail("unknown statement '" + head + "'");
    }
  }
  if (t.speed < 0) fail("no speed given");
  if (t.orders.empty() || t.orders.size() > 127) fail("the order list needs 1..127 entries");
  return t;
}

uint8_t reg20(const Operator& o) {
  return uint8_t((o.am ? 0x80 : 0) | (o.vib ? 0x40 : 0) | (o.eg ? 0x20 : 0) | (o.ksr ? 0x10 : 0) |
                 o.mult);
}
uint8_t reg40(const Operator& o) { return uint8_t(o.ksl << 6 | o.tl); }
uint8_t reg60(const Operator& o) { return uint8_t(o.ar << 4 | o.dr); }
uint8_t reg80(const Operator& o) { return uint8_t(o.sl << 4 | o.rr); }

std::vector<uint8_t> assemble(const Tune& t) {
  const char signature[] = "RAD by REALiTY!!";
  std::vector<uint8_t> out(signature, signature + 16);
  out.push_back(0x10);
  out.push_back(uint8_t(t.speed | (t.slow_timer ? 0x40 : 0)));
  for (int n = 1; n <= Instruments; n++) {
    const Instrument& in = t.instruments[n];
    if (!in.defined) continue;
    out.push_back(uint8_t(n));
    uint8_t bytes[11] = {
        reg20(in.car),      reg20(in.mod),     reg40(in.car),
        reg40(in.mod),      reg60(in.car),     reg60(in.mod),
        reg80(in.car),      reg80(in.mod),     uint8_t(in.fb << 1 | (in.additive ? 1 : 0)),
        uint8_t(in.car.ws), uint8_t(in.mod.ws)};
    out.insert(out.end(), bytes, bytes + 11);
  }
  out.push_back(0);
  out.push_back(uint8_t(t.orders.size()));
  for (int o : t.orders) out.push_back(uint8_t(o));
  size_t table = out.size();
  out.resize(table + 2 * Patterns, 0);
  for (int p = 0; p < Patterns; p++) {
    const Pattern& pat = t.patterns[p];
    if (pat.rows.empty()) continue;
    if (out.size() > 0xFFFF) fail("the tune is larger than 64 KiB");
    out[table + 2 * p] = uint8_t(out.size() & 0xFF);
    out[table + 2 * p + 1] = uint8_t(out.size() >> 8);
    size_t left = pat.rows.size();
    for (const auto& [line, row] : pat.rows) {
      out.push_back(uint8_t(line | (--left == 0 ? 0x80 : 0)));
      int last = -1;
      for (int k = 0; k < Channels; k++)
        if (!row[k].empty()) last = k;
      for (int k = 0; k < Channels; k++) {
        const Cell& c = row[k];
        if (c.empty()) continue;
        out.push_back(uint8_t(k | (k == last ? 0x80 : 0)));
        out.push_back(uint8_t(c.note | ((c.instrument >> 4) & 1) << 7));
        out.push_back(uint8_t((c.instrument & 15) << 4 | c.effect));
        if (c.effect != 0) out.push_back(uint8_t(c.param));
      }
    }
  }
  if (out.size() > 0xFFFF) fail("the tune does not fit a 16-bit length");
  return out;
}

bool write_source(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path);
  std::string base = source_name.substr(source_name.find_last_of('/') + 1);
  out << "// Generated by radc from " << base << ": edit the tune text, not this file.\n"
      << "#include \"data/data.h\"\n\n"
      << "extern const uint8_t RadTune[] = {";
  for (size_t i = 0; i < bytes.size(); i++) {
    if (i % 16 == 0) out << "\n   ";
    char hex[8];
    std::snprintf(hex, sizeof hex, " 0x%02X,", bytes[i]);
    out << hex;
  }
  out << "\n};\nextern const uint16_t RadTuneLength = " << bytes.size() << ";\n";
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: radc TUNE.txt OUT.cpp [OUT.rad]\n");
    return 2;
  }
  source_name = argv[1];
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "radc: cannot read %s\n", argv[1]);
    return 2;
  }
  Tune t = parse(in);
  std::vector<uint8_t> bytes = assemble(t);
  if (!write_source(argv[2], bytes)) {
    std::fprintf(stderr, "radc: cannot write %s\n", argv[2]);
    return 2;
  }
  if (argc == 4) {
    std::ofstream rad(argv[3], std::ios::binary);
    rad.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!rad) {
      std::fprintf(stderr, "radc: cannot write %s\n", argv[3]);
      return 2;
    }
  }
  return 0;
}
