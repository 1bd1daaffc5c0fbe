// Tests of the flash softener: the luminance measure, the flip counter, the
// weight of a new picture and the filter over whole pictures.
#include "devices/video/gentle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using video::FlipCounter;
using video::FlipSwing;

constexpr uint32_t Black = 0x000000;
constexpr uint32_t White = 0xFFFFFF;

TEST(Gentle, RelativeLuminanceOfKnownColours) {
  struct Case {
    uint32_t rgb;
    double y;
  } cases[] = {
      {Black, 0.0},       {White, 1.0},       {0xFF0000, 0.2126}, {0x00FF00, 0.7152},
      {0x0000FF, 0.0722}, {0x808080, 0.2159},  // sRGB 128 is 21.6 % in linear light
      {0xAAAAAA, 0.4020},                      // the text palette's light grey
  };
  for (const Case& c : cases)
    EXPECT_NEAR(video::relative_luminance(c.rgb), c.y, 0.0005) << std::hex << c.rgb;
}

TEST(Gentle, MeanLuminanceWeighsEveryPixel) {
  std::vector<uint32_t> half(3000, Black);
  for (std::size_t i = 0; i < half.size(); i += 2) half[i] = White;
  EXPECT_NEAR(video::mean_luminance(half.data(), half.size()), 0.5, 1e-6);
  EXPECT_EQ(video::mean_luminance(half.data(), 0), 0.0);
}

TEST(Gentle, MixInLinearLightMovesLuminanceByThePart) {
  const uint32_t pairs[][2] = {
      {Black, White}, {White, Black}, {0x0000AA, 0xFFFF55}, {0x55FFFF, 0xAA0000}};
  for (const auto& p : pairs) {
    EXPECT_EQ(video::mix_linear(p[0], p[1], 0.0), p[0]);
    EXPECT_EQ(video::mix_linear(p[0], p[1], 1.0), p[1]);
    double y0 = video::relative_luminance(p[0]), y1 = video::relative_luminance(p[1]);
    for (double t : {0.1, 0.25, 0.5, 0.9}) {
      double y = video::relative_luminance(video::mix_linear(p[0], p[1], t));
      EXPECT_NEAR(y, y0 + t * (y1 - y0), 0.005) << std::hex << p[0] << " " << p[1] << " t " << t;
    }
  }
}

// Series of luminances and the positions at which a flip completes.
TEST(Gentle, FlipCounterFindsSwingsBetweenPeaksAndTroughs) {
  struct Case {
    const char* what;
    std::vector<double> series;
    std::vector<int> flips;
  } cases[] = {
      {"steady", {0.3, 0.3, 0.3}, {}},
      {"small wobble", {0.5, 0.55, 0.46, 0.54, 0.47}, {}},
      {"one step up", {0.2, 0.2, 0.9, 0.9}, {2}},
      {"black white black white", {0.0, 1.0, 0.0, 1.0}, {1, 2, 3}},
      {"a slow ramp is one flip", {0.0, 0.04, 0.08, 0.12, 0.16, 0.2}, {3}},
      {"climbing further adds none", {0.0, 0.5, 0.7, 1.0}, {1}},
      {"a fall measured from the peak", {0.0, 0.5, 0.9, 0.82, 0.79}, {1, 4}},
      {"just below the swing", {0.0, 0.0999, 0.0, 0.0999}, {}},
      {"a trough then a peak", {0.6, 0.45, 0.7}, {1, 2}},
  };
  for (const Case& c : cases) {
    FlipCounter counter;
    std::vector<int> found;
    for (int i = 0; i < int(c.series.size()); ++i) {
      bool predicted = counter.would_flip(c.series[std::size_t(i)]);
      bool flipped = counter.feed(c.series[std::size_t(i)]);
      EXPECT_EQ(predicted, flipped) << c.what << " at " << i;
      if (flipped) found.push_back(i);
    }
    EXPECT_EQ(found, c.flips) << c.what;
  }
}

// A picture alternating between black and white, frame_seconds apart, shown
// through the filter: the largest number of flips its output makes in any
// second, and how many pictures were softened.
struct FlashRun {
  int most_in_a_second = 0;
  int softened = 0;
};

// The pictures before the flashes are `lead` grey levels rising slowly
// from black (0.3 s apart, to about a sixth of white), as the show's
// pictures before its flashes do.
FlashRun run_flashes(int pictures, double frame_seconds, int pixels, int lead = 0) {
  video::GentleFilter filter;
  std::vector<video::FlipSample> shown;
  FlashRun run;
  std::vector<uint32_t> picture(static_cast<std::size_t>(pixels));
  for (int i = 0; i < lead + pictures; ++i) {
    uint32_t grey = uint32_t(std::min(255, i * 100 / std::max(lead, 1)));
    uint32_t rising = grey << 16 | grey << 8 | grey;
    std::fill(picture.begin(), picture.end(), i < lead ? rising : (i - lead) % 2 ? White : Black);
    double t = i < lead ? i * 0.3 : lead * 0.3 + (i - lead) * frame_seconds;
    filter.filter(picture.data(), picture.size(), t);
    if (!filter.settled()) ++run.softened;
    shown.push_back({video::mean_luminance(picture.data(), picture.size()), t});
  }
  run.most_in_a_second = video::most_flips(shown.data(), shown.size(), 1.0);
  return run;
}

TEST(Gentle, FilterKeepsFlashesToThreeFlipsASecond) {
  struct Case {
    double frame_seconds;
    int pictures;
  } cases[] = {{0.055, 60}, {0.11, 40}, {0.2, 30}, {1.0 / 60, 300}};
  for (const Case& c : cases) {
    FlashRun run = run_flashes(c.pictures, c.frame_seconds, 64);
    EXPECT_LE(run.most_in_a_second, video::MaxFlipsPerSecond) << c.frame_seconds;
    EXPECT_GT(run.softened, 0) << c.frame_seconds;
  }
}

// A slow rise before a flash counts as one swing up; the flash's first
// change to white, which continues that swing, is a change of its own in
// the flash's second and counts there.
TEST(Gentle, FlashAfterASlowRiseKeepsToThreeFlips) {
  for (double frame_seconds : {0.11, 1.0 / 60}) {
    FlashRun run = run_flashes(20, frame_seconds, 64, 10);
    EXPECT_LE(run.most_in_a_second, video::MaxFlipsPerSecond) << frame_seconds;
  }
}

// The busiest span of samples, as a counter started at each picture sees
// it: a rise that continues a swing begun long before still counts.
TEST(Gentle, MostFlipsCountsEachSpanFromItsOwnStart) {
  std::vector<video::FlipSample> s = {{0.0, 0.0}, {0.15, 1.0}, {0.05, 2.0},  // a slow swing
                                      {1.0, 3.0}, {0.0, 3.1},  {1.0, 3.2},
                                      {0.0, 3.3}};  // four changes in 0.3 s
  double start = -1;
  EXPECT_EQ(video::most_flips(s.data(), s.size(), 1.0, &start), 4);
  EXPECT_EQ(start, 3.0);
  // Spread over more than a second, no span holds more than three.
  for (std::size_t i = 3; i < s.size(); ++i) s[i].seconds = 3.0 + 0.4 * double(i - 3);
  EXPECT_EQ(video::most_flips(s.data(), s.size(), 1.0), 3);
  EXPECT_EQ(video::most_flips(s.data(), 1, 1.0), 0);
}

TEST(Gentle, SlowFlipsPassUnchanged) {
  FlashRun run = run_flashes(10, 0.4, 64);  // 2.5 flips a second
  EXPECT_EQ(run.softened, 0);
  EXPECT_EQ(run.most_in_a_second, 3);
}

// A softened picture is a blend of the one shown before and the new one; a
// picture that stays reaches the screen once the busy second has passed.
TEST(Gentle, HeldPictureArrivesWhenTheSecondHasPassed) {
  video::GentleFilter filter;
  std::vector<uint32_t> p(16);
  double t = 0;
  for (int i = 0; i < 4; ++i, t += 0.1) {  // black, white, black, white: three flips
    std::fill(p.begin(), p.end(), i % 2 ? White : Black);
    filter.filter(p.data(), p.size(), t);
    EXPECT_TRUE(filter.settled()) << i;
  }
  std::fill(p.begin(), p.end(), Black);  // a fourth flip 0.3 s after the first
  filter.filter(p.data(), p.size(), t);
  EXPECT_FALSE(filter.settled());
  EXPECT_NE(p[0], Black);
  EXPECT_NE(p[0], White);
  EXPECT_GT(video::relative_luminance(p[0]),
            1.0 - FlipSwing);  // no flip: within the swing of white
  std::fill(p.begin(), p.end(), Black);
  filter.filter(p.data(), p.size(), 1.25);  // the first flip (at 0.1 s) is GentleSpan old
  EXPECT_TRUE(filter.settled());
  EXPECT_EQ(p[0], Black);
}

TEST(Gentle, AnotherPictureSizeStartsAfresh) {
  video::GentleFilter filter;
  std::vector<uint32_t> small(8), large(32);
  for (int i = 0; i < 5; ++i) {
    std::fill(small.begin(), small.end(), i % 2 ? White : Black);
    filter.filter(small.data(), small.size(), i * 0.05);
  }
  EXPECT_FALSE(filter.settled());
  std::fill(large.begin(), large.end(), White);
  filter.filter(large.data(), large.size(), 0.3);
  EXPECT_TRUE(filter.settled());
  EXPECT_EQ(large[0], White);
}

}  // namespace
