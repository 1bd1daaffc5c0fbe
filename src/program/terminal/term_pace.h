// term_pace.h - a byte budget for the terminal, so the show fits a slow
// link: updates are made only while the budget allows, and the rest of the
// time the newest picture waits (the show itself keeps its time).
//
//   BytePacer p(rate, burst);
//   p.ready(now)          true if an update may be written at time now
//                         (seconds, any origin, never decreasing);
//   p.spend(bytes)        an update of that many bytes was written;
//   p.wait_seconds(now)   how long until ready (0 if ready).
//
// A bucket of `burst` bytes filling at `rate` bytes a second: over any span
// of T seconds at most burst + rate * T bytes go out, plus the one update
// that took the bucket below zero.
#pragma once

#include <cstddef>

namespace frontend {

// The budget of the terminal frontend: 600 kB a second while the picture
// changes fast, in bursts of up to 64 kB (a full redraw of a large terminal
// at once).  The moving effects fill about half of the show and the rest
// costs little, so a whole show averages well under 350 kB/s and 40 MB
// (bench/frontends measures it).
constexpr double TerminalByteRate = 600e3;
constexpr double TerminalByteBurst = 64e3;

class BytePacer {
 public:
  BytePacer(double rate, double burst) : rate_(rate), burst_(burst), level_(burst) {}
  bool ready(double now);
  void spend(std::size_t bytes) { level_ -= double(bytes); }
  double wait_seconds(double now);

 private:
  void refill(double now);
  double rate_, burst_, level_;
  double last_ = 0;
  bool started_ = false;
};

}  // namespace frontend
