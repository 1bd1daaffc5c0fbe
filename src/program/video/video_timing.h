// video_timing.h - which picture of the show each frame of a video shows,
// and which sound samples go with them, in exact integer arithmetic.
//
// Time runs from the moment the program starts its timer (t = 0).  Timer
// interrupt n (n = 1, 2, ...) comes at n timer periods, a period being
// 16384 cycles of the 1193182 Hz timer clock (13.73 ms); the main loop's
// pass that it starts processes tick n - 1 and draws at once, so "pass n"
// is the picture finished at n periods.  Pass 4f + 1 is the picture of
// frame f.  Before pass 1 the screen shows what the start-up left on it.
//
// A video covers the periods [first, end): first is 0 (the timer's start)
// or 4F + 1 for --from=F (frame F's picture appears); end is 4U + 2 for
// --until=U (frame U's picture stays for one period, as the show's last
// frame does before the program ends), or earlier where the run ended.
// Video frame k is the moment first + k / fps, and it shows the last pass
// finished at or before that moment, as a monitor refreshing at fps would
// show it.  The sound track is the run's sound at 48000 Hz, from the first
// sample at or after the video's first moment (less than 21 us later) to
// the first sample at or after its end.
#pragma once

#include <cstdint>

namespace frontend {

// A frame rate as a fraction, frames per second = num / den.
struct FrameRate {
  int64_t num, den;
};

// --fps=N as a rate: N frames a second, but 70 is the VGA text mode's
// refresh, 25175000 / (800 * 449) = 125875 / 1796 = 70.086 Hz.
FrameRate video_frame_rate(int fps);

// The periods a video covers, first inclusive, end exclusive.
struct VideoSpan {
  int64_t first, end;
};

// The span for --from (NoFrame: the timer's start) and --until.
VideoSpan video_span(int from, int until);

// How many video frames the span holds: every k with first + k/fps < end.
int64_t video_frame_count(VideoSpan span, FrameRate rate);

// The pass that video frame k shows (0: the screen before the first pass).
int64_t pass_shown(VideoSpan span, FrameRate rate, int64_t k);

// The first sound sample (at rate_hz) at or after `period` periods.
int64_t sample_at_period(int64_t period, int64_t rate_hz);

// The seconds of show time at `period` periods.
double period_seconds(int64_t period);

}  // namespace frontend
