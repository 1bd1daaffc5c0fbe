// Tests of the video's timing: frame rates, spans, which pass each frame
// shows and where the sound starts, against values worked out by hand
// (with T = 16384 / 1193182 s, one timer period of the show).
#include "program/video/video_timing.h"

#include <gtest/gtest.h>

#include "program/options.h"

namespace {

using frontend::FrameRate;
using frontend::VideoSpan;

TEST(VideoTiming, FrameRates) {
  struct Case {
    int fps;
    FrameRate rate;
  } cases[] = {{60, {60, 1}}, {1, {1, 1}}, {240, {240, 1}}, {70, {125875, 1796}}, {71, {71, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fps);
    FrameRate r = frontend::video_frame_rate(c.fps);
    EXPECT_EQ(r.num, c.rate.num);
    EXPECT_EQ(r.den, c.rate.den);
  }
  FrameRate vga = frontend::video_frame_rate(70);
  EXPECT_NEAR(double(vga.num) / double(vga.den), 25175000.0 / (800 * 449), 1e-9);
}

TEST(VideoTiming, Spans) {
  struct Case {
    int from, until;
    VideoSpan span;
  } cases[] = {
      {frontend::NoFrame, 2291, {0, 9166}},  // the whole show: the timer's start to the sound's end
      {560, 600, {2241, 2402}},  // frame 560's picture (pass 4*560+1) to one period after 600's
      {0, 0, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    VideoSpan s = frontend::video_span(c.from, c.until);
    EXPECT_EQ(s.first, c.span.first);
    EXPECT_EQ(s.end, c.span.end);
  }
}

TEST(VideoTiming, FrameCounts) {
  struct Case {
    VideoSpan span;
    FrameRate rate;
    int64_t count;
  } cases[] = {
      {{0, 9166}, {60, 1}, 7552},           // 125.86 s at 60: 7551.7 frames, the last one partly
      {{2241, 2402}, {125875, 1796}, 155},  // 161 T = 2.2107 s at 70.086 Hz: 154.9
      {{0, 1}, {60, 1}, 1},                 // one period (13.7 ms) still has its frame at 0
      {{5, 5}, {60, 1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(frontend::video_frame_count(c.span, c.rate), c.count);
  }
}

// At 60 frames a second the video is slower than the passes (72.8 Hz):
// frame 5 at 83.3 ms is 6.07 T, so it shows pass 6 and pass 5 is never
// shown; at 70.086 Hz from pass 2241 frame 1 is 1.039 T later.
TEST(VideoTiming, PassShown) {
  struct Case {
    VideoSpan span;
    FrameRate rate;
    int64_t k, pass;
  } cases[] = {
      {{0, 9166}, {60, 1}, 0, 0},
      {{0, 9166}, {60, 1}, 1, 1},
      {{0, 9166}, {60, 1}, 5, 6},
      {{0, 9166}, {60, 1}, 6, 7},
      {{0, 9166}, {60, 1}, 7, 8},
      {{2241, 2402}, {125875, 1796}, 0, 2241},
      {{2241, 2402}, {125875, 1796}, 1, 2242},
      {{2241, 2402}, {125875, 1796}, 150, 2396},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    EXPECT_EQ(frontend::pass_shown(c.span, c.rate, c.k), c.pass);
  }
}

TEST(VideoTiming, SoundSamples) {
  struct Case {
    int64_t period, rate, sample;
  } cases[] = {
      {0, 48000, 0},          {1, 48000, 660},  // 659.11: the first sample at or after T
      {2241, 48000, 1477054}, {2402, 48000, 1583170},
      {9166, 48000, 6041355},  // the whole show's end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    EXPECT_EQ(frontend::sample_at_period(c.period, c.rate), c.sample);
  }
}

}  // namespace
