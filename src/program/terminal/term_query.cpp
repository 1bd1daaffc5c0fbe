// term_query.cpp - the terminal's answers to the start-up queries.
#include "program/terminal/term_query.h"

#include <cstdio>

namespace frontend {

// Picks the terminal's replies out of one string of raw answer bytes, and judges the terminal by
// its environment strings. The parsers search the whole string, so other replies may surround the
// one wanted, and a reply cut short counts as absent. They keep no state, so a caller can ask
// again as the string grows.
bool device_attributes_seen(const std::string& answer) {
  for (std::size_t at = answer.find("\x1b[?"); at != std::string::npos;
       at = answer.find("\x1b[?", at + 1)) {
    std::size_t end = answer.find_first_not_of("0123456789;", at + 3);
    // A mode report such as ESC [ ? 2026 ; 2 $ y stops at the $, so it is passed over.
    if (end != std::string::npos && end > at + 3 && answer[end] == 'c') return true;
  }
  return false;
}

bool synchronized_output_known(const std::string& answer) {
  const std::string report = "\x1b[?2026;";
  std::size_t at = answer.find(report);
  if (at == std::string::npos) return false;
  std::size_t n = at + report.size();
  if (n + 2 >= answer.size() || answer.compare(n + 1, 2, "$y") != 0) return false;
  return answer[n] == '1' || answer[n] == '2' || answer[n] == '3';
}

bool kitty_graphics_known(const std::string& answer) {
  return answer.find("\x1b_Gi=31;OK\x1b\\") != std::string::npos;
}

// The parameters of the device attributes answer ESC [ ? p ; p ... c.
bool sixel_known(const std::string& answer) {
  for (std::size_t at = answer.find("\x1b[?"); at != std::string::npos;
       at = answer.find("\x1b[?", at + 1)) {
    std::size_t end = answer.find_first_not_of("0123456789;", at + 3);
    if (end == std::string::npos || answer[end] != 'c') continue;
    // The numbers between ESC [ ? and c, one by one.
    int value = 0;
    // The loop includes the c, which closes the last number: in ESC [ ? 62 ; 4 c the ; drops 62
    // and the c finds 4.
    for (std::size_t i = at + 3; i <= end; ++i) {
      if (answer[i] >= '0' && answer[i] <= '9') {
        value = value * 10 + (answer[i] - '0');
        continue;
      }
      if (value == 4) return true;
      value = 0;
    }
    return false;
  }
  return false;
}

bool cell_pixels(const std::string& answer, int& width, int& height) {
  std::size_t at = answer.find("\x1b[6;");
  if (at == std::string::npos) return false;
  int h = 0, w = 0;
  char t = 0;
  // Height comes first: ESC [ 6 ; 16 ; 8 t means 8 wide, 16 tall.
  if (std::sscanf(answer.c_str() + at + 4, "%d;%d%c", &h, &w, &t) != 3 || t != 't') return false;
  // On failure the caller's width and height stay untouched.
  if (w <= 0 || h <= 0 || w > 1000 || h > 1000) return false;
  width = w;
  height = h;
  return true;
}

bool terminal_can_draw(const char* term) {
  if (!term || !*term) return false;
  return std::string(term) != "dumb";
}

bool terminal_draws_sextants(const char* term, const char* term_program) {
  // Null becomes empty, which matches no name below.
  std::string t = term ? term : "", program = term_program ? term_program : "";
  return t == "xterm-kitty" || t == "foot" || t == "foot-extra" || program == "WezTerm";
}

}  // namespace frontend
