// term_pace.cpp - the terminal's byte budget.
#include "program/terminal/term_pace.h"

namespace frontend {

// Adds what the bucket gained since the last look, up to its size.
void BytePacer::refill(double now) {
  if (!started_) {
    started_ = true;
    last_ = now;
  }
  if (now > last_) {
    level_ += (now - last_) * rate_;
    if (level_ > burst_) level_ = burst_;
    last_ = now;
  }
}

bool BytePacer::ready(double now) {
  refill(now);
  return level_ >= 0;
}

double BytePacer::wait_seconds(double now) {
  refill(now);
  return level_ >= 0 ? 0.0 : -level_ / rate_;
}

}  // namespace frontend
