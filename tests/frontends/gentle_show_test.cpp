// The flash softener over the whole show: every frame rendered as a screen
// shows it, at its moment, and the large luminance flips of the result
// counted by the second.  As the show is, more than three flips fall in one
// second only in its three flashes; through the filter never.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "devices/video/gentle.h"
#include "devices/video/render.h"
#include "reference_show.h"

namespace {

struct Flip {
  int frame;
  double seconds;
};

// The flips of the show's rendered frames, each frame through the filter
// when one is given.
std::vector<Flip> show_flips(video::GentleFilter* filter) {
  const std::vector<video::Screen>& frames = reference::show_frames();
  auto picture = std::make_unique<video::Frame>();
  video::FlipCounter counter;
  std::vector<Flip> flips;
  for (int f = 0; f < int(frames.size()); ++f) {
    double t = reference::frame_seconds(f);
    video::render_screen(frames[std::size_t(f)], video::blink_phase_at(t), *picture);
    if (filter) filter->filter(picture->pixels, std::size(picture->pixels), t);
    if (counter.feed(video::mean_luminance(picture->pixels, std::size(picture->pixels))))
      flips.push_back({f, t});
  }
  return flips;
}

// The frames of the flips that begin a second holding more than three.
std::vector<int> crowded_seconds(const std::vector<Flip>& flips) {
  std::vector<int> starts;
  for (std::size_t a = 0; a < flips.size(); ++a) {
    std::size_t b = a;
    while (b < flips.size() && flips[b].seconds - flips[a].seconds < 1.0) ++b;
    if (int(b - a) > video::MaxFlipsPerSecond) starts.push_back(flips[a].frame);
  }
  return starts;
}

// The show's three flashes, first and last frame.
constexpr int Flashes[3][2] = {{551, 568}, {1138, 1147}, {1709, 1729}};

TEST(GentleShow, WithoutTheFilterOnlyTheThreeFlashesFlipMoreThanThriceASecond) {
  std::vector<Flip> flips = show_flips(nullptr);
  std::vector<int> crowded = crowded_seconds(flips);
  ASSERT_FALSE(crowded.empty());
  int in_flash[3] = {0, 0, 0};
  for (int frame : crowded) {
    bool inside = false;
    for (int i = 0; i < 3; ++i)
      if (frame >= Flashes[i][0] && frame <= Flashes[i][1]) {
        inside = true;
        ++in_flash[i];
      }
    EXPECT_TRUE(inside) << "a crowded second starts at frame " << frame;
  }
  for (int i = 0; i < 3; ++i) EXPECT_GT(in_flash[i], 0) << "flash " << i;
  // Each flash flips at least six times: three white-and-black pairs.
  for (const auto& flash : Flashes) {
    int n = 0;
    for (const Flip& f : flips) n += f.frame >= flash[0] && f.frame <= flash[1] + 1;
    EXPECT_GE(n, 6) << flash[0];
  }
}

TEST(GentleShow, ThroughTheFilterNoSecondHoldsMoreThanThreeFlips) {
  video::GentleFilter filter;
  std::vector<Flip> flips = show_flips(&filter);
  EXPECT_TRUE(crowded_seconds(flips).empty());
  // The flashes are softened, not removed: each still makes a flip.
  for (const auto& flash : Flashes) {
    int n = 0;
    for (const Flip& f : flips) n += f.frame >= flash[0] && f.frame <= flash[1] + 1;
    EXPECT_GE(n, 1) << flash[0];
  }
}

// Away from the flashes the filter passes the pictures unchanged.
TEST(GentleShow, OtherFramesPassUnchanged) {
  const std::vector<video::Screen>& frames = reference::show_frames();
  video::GentleFilter filter;
  auto picture = std::make_unique<video::Frame>();
  auto plain = std::make_unique<video::Frame>();
  int changed_outside = 0, changed_inside = 0;
  for (int f = 0; f < int(frames.size()); ++f) {
    double t = reference::frame_seconds(f);
    video::render_screen(frames[std::size_t(f)], video::blink_phase_at(t), *picture);
    *plain = *picture;
    filter.filter(picture->pixels, std::size(picture->pixels), t);
    bool changed = std::memcmp(plain->pixels, picture->pixels, sizeof plain->pixels) != 0;
    bool inside = false;
    for (const auto& flash : Flashes) inside |= f >= flash[0] && f <= flash[1] + 20;
    (inside ? changed_inside : changed_outside) += changed;
  }
  EXPECT_EQ(changed_outside, 0);
  EXPECT_GT(changed_inside, 0);
}

}  // namespace
