// Terminal key sequences as DOS keys.
#include "program/terminal/term_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using frontend::Key;
using frontend::KeyDecoder;

// The keys of bytes fed in pieces (split at each '|'), flushed at the end as
// after a pause, written as "c27" (a code) or "x48" (extended) and spaced.
std::string decode(const std::string& input) {
  KeyDecoder d;
  std::string keys;
  auto sink = [&](Key k) {
    if (!keys.empty()) keys += ' ';
    keys += k.extended ? 'x' : 'c';
    keys += std::to_string(k.code);
  };
  std::size_t from = 0;
  for (;;) {
    std::size_t bar = input.find('|', from);
    std::string piece =
        input.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
    d.feed(reinterpret_cast<const uint8_t*>(piece.data()), piece.size(), sink);
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  d.flush(sink);
  return keys;
}

struct Case {
  const char* bytes;
  const char* keys;
};

TEST(KeyDecoder, SequencesBecomeDosKeys) {
  const Case cases[] = {
      {"\x1b", "c27"},  // a lone Esc, after the pause
      {"\x1b\x1b", "c27 c27"},
      {"\r", "c13"},
      {"\x7f", "c8"},  // Backspace as DOS gives it
      {"\t", "c9"},
      {"a1 ", "c97 c49 c32"},
      {"\xc3\xa4\xc3\x96", "c132 c153"},  // a-umlaut, O-umlaut in CP437
      {"\xe2\x82\xac", ""},               // the euro sign has no code
      {"\x1b[A\x1b[B\x1b[C\x1b[D", "x72 x80 x77 x75"},
      {"\x1bOA\x1bOD", "x72 x75"},
      {"\x1b[1;5C", "x77"},  // with a modifier
      {"\x1b[H\x1b[F\x1b[1~\x1b[4~", "x71 x79 x71 x79"},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", "x82 x83 x73 x81"},
      {"\x1bOP\x1bOS\x1b[15~\x1b[21~", "x59 x62 x63 x68"},
      {"\x1b[23~\x1b[24~", "x133 x134"},
      {"\x1b[Z", "x15"},
      {"\x1bx\x1b"
       "1",
       "x45 x120"},        // Alt-X, Alt-1
      {"\x1b[|A", "x72"},  // a sequence split between reads
      {"\x1b|[|1|5|~", "x63"},
      {"\x1b[?2026;2$y\x1b[?62;22c", ""},  // answers to queries are no keys
      {"\x1b[99~\x1b[5;5X", ""},           // unknown sequences vanish whole
      {"\x1b[", ""},                       // unfinished, then a pause
      {"\x1b\x01", "c27 c1"},              // Esc before a control stands alone
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.bytes + 1;
}

TEST(KeyDecoder, CursorAndFunctionKeysNeverGiveEsc) {
  // Every key a terminal sends as a sequence, many times over and in one
  // read, decodes to extended keys only.
  const char* sequences[] = {"\x1b[A",   "\x1bOB", "\x1b[1;2D", "\x1b[5~",
                             "\x1b[24~", "\x1bOQ", "\x1b[3;5~", "\x1b[H"};
  std::string all;
  for (int i = 0; i < 50; ++i)
    for (const char* s : sequences) all += s;
  KeyDecoder d;
  int keys = 0;
  d.feed(reinterpret_cast<const uint8_t*>(all.data()), all.size(), [&](Key k) {
    EXPECT_TRUE(k.extended);
    ++keys;
  });
  EXPECT_FALSE(d.pending());
  EXPECT_EQ(keys, 50 * 8);
}

TEST(KeyDecoder, PendingOnlyWhileAnEscMayContinue) {
  KeyDecoder d;
  int keys = 0;
  auto sink = [&](Key) { ++keys; };
  const uint8_t esc = 0x1b, bracket = '[', a = 'A';
  d.feed(&esc, 1, sink);
  EXPECT_TRUE(d.pending());
  d.feed(&bracket, 1, sink);
  EXPECT_TRUE(d.pending());
  d.feed(&a, 1, sink);
  EXPECT_FALSE(d.pending());
  EXPECT_EQ(keys, 1);
}

}  // namespace
