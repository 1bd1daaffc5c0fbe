// video_timing.cpp - the video's moments against the timer's periods.
#include "program/video/video_timing.h"

#include "devices/sound/tick_clock.h"
#include "program/options.h"

namespace frontend {
namespace {

// Timer cycles in one period of the show's timer (divisor 4000h).
constexpr int64_t PeriodCycles = 16384;
constexpr int64_t TimerHz = int64_t(audio::PitHz);

// The ceiling of a / b for a >= 0, b > 0.
int64_t ceil_div(int64_t a, int64_t b) { return (a + b - 1) / b; }

}  // namespace

FrameRate video_frame_rate(int fps) {
  if (fps == VgaTextFps) return {125875, 1796};
  return {fps, 1};
}

VideoSpan video_span(int from, int until) {
  return {from == NoFrame ? 0 : 4 * int64_t(from) + 1, 4 * int64_t(until) + 2};
}

// first + k * den / num < end  <=>  k * den * TimerHz < (end - first) * PeriodCycles * num.
int64_t video_frame_count(VideoSpan span, FrameRate rate) {
  if (span.end <= span.first) return 0;
  return ceil_div((span.end - span.first) * PeriodCycles * rate.num, rate.den * TimerHz);
}

// The moment in periods is first + k * den * TimerHz / (num * PeriodCycles);
// the pass shown is its floor.
int64_t pass_shown(VideoSpan span, FrameRate rate, int64_t k) {
  return span.first + k * rate.den * TimerHz / (rate.num * PeriodCycles);
}

int64_t sample_at_period(int64_t period, int64_t rate_hz) {
  return ceil_div(period * PeriodCycles * rate_hz, TimerHz);
}

double period_seconds(int64_t period) {
  return double(period) * double(PeriodCycles) / double(TimerHz);
}

}  // namespace frontend
