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
