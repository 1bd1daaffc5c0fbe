// The terminal's answers to the start-up queries.
#include "program/terminal/term_query.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TermQuery, SynchronizedOutputAndTheEndOfTheAnswers) {
  struct Answer {
    const char* answer;
    bool complete, synchronized;
  } const answers[] = {
      {"", false, false},
      {"\x1b[?2026;2$y", false, true},
      {"\x1b[?2026;2$y\x1b[?62;22c", true, true},
      {"\x1b[?2026;1$y\x1b[?1;2c", true, true},
      {"\x1b[?2026;3$y\x1b[?6c", true, true},
      {"\x1b[?2026;0$y\x1b[?62c", true, false},  // not recognised
      {"\x1b[?2026;4$y\x1b[?62c", true, false},  // permanently off
      {"\x1b[?62;22c", true, false},             // no mode report at all
      {"\x1b[?2026;2$", false, false},           // cut short
      {"\x1b[?c", false, false},
  };
  for (const Answer& c : answers) {
    EXPECT_EQ(frontend::device_attributes_seen(c.answer), c.complete)
        << testing::PrintToString(std::string(c.answer));
    EXPECT_EQ(frontend::synchronized_output_known(c.answer), c.synchronized)
        << testing::PrintToString(std::string(c.answer));
  }
}

// Pixels: the kitty protocol's answer, sixels among the device
// attributes, the cell's size.
TEST(TermQuery, PixelsAndTheCellsSize) {
  struct Answer {
    const char* answer;
    bool kitty, sixel;
    int cell_width, cell_height;  // 0: none given
  } const answers[] = {
      {"\x1b[?62;22c", false, false, 0, 0},                                 // no pixels
      {"\x1b[?63;1;2;4;6;9;15;22c", false, true, 0, 0},                     // xterm -ti vt340
      {"\x1b[?64;4c", false, true, 0, 0},                                   // 4 last
      {"\x1b[?4;62c", false, true, 0, 0},                                   // 4 first
      {"\x1b[?62;14;22c", false, false, 0, 0},                              // 14 is not 4
      {"\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;c", true, false, 10, 20},  // kitty
      {"\x1b_Gi=31;ENOENT:no\x1b\\\x1b[?62c", false, false, 0, 0},          // refused
      {"\x1b[6;0;0t\x1b[?62;4c", false, true, 0, 0},                        // no real size
      {"\x1b[6;17;8t\x1b[?1;2c", false, false, 8, 17},
  };
  for (const Answer& c : answers) {
    std::string a = c.answer;
    EXPECT_EQ(frontend::kitty_graphics_known(a), c.kitty) << testing::PrintToString(a);
    EXPECT_EQ(frontend::sixel_known(a), c.sixel) << testing::PrintToString(a);
    int w = 0, h = 0;
    EXPECT_EQ(frontend::cell_pixels(a, w, h), c.cell_width > 0) << testing::PrintToString(a);
    EXPECT_EQ(w, c.cell_width) << testing::PrintToString(a);
    EXPECT_EQ(h, c.cell_height) << testing::PrintToString(a);
  }
}

TEST(TermQuery, TerminalsToDrawInAndTerminalsThatDrawSextants) {
  struct Case {
    const char* term;
    const char* program;
    bool draws, sextants;
  } cases[] = {
      {"xterm-256color", nullptr, true, false},
      {"screen", "tmux", true, false},
      {"dumb", nullptr, false, false},
      {"", nullptr, false, false},
      {nullptr, nullptr, false, false},
      {"xterm-kitty", nullptr, true, true},
      {"foot", nullptr, true, true},
      {"foot-extra", nullptr, true, true},
      {"xterm-256color", "WezTerm", true, true},
      {"xterm-256color", "vscode", true, false},
      {"linux", nullptr, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frontend::terminal_can_draw(c.term), c.draws) << (c.term ? c.term : "(unset)");
    EXPECT_EQ(frontend::terminal_draws_sextants(c.term, c.program), c.sextants)
        << (c.term ? c.term : "(unset)") << " " << (c.program ? c.program : "");
  }
}

}  // namespace
