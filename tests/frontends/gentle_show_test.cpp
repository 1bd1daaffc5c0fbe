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

// The mean luminance of the show's rendered frames (index = frame), each
// frame through the filter when one is given.
std::vector<video::FlipSample> show_luminance(video::GentleFilter* filter) {
  const std::vector<video::Screen>& frames = reference::show_frames();
  auto picture = std::make_unique<video::Frame>();
  std::vector<video::FlipSample> shown;
  for (int f = 0; f < int(frames.size()); ++f) {
    double t = reference::frame_seconds(f);
    video::render_screen(frames[std::size_t(f)], video::blink_phase_at(t), *picture);
    if (filter) filter->filter(picture->pixels, std::size(picture->pixels), t);
    shown.push_back({video::mean_luminance(picture->pixels, std::size(picture->pixels)), t});
  }
  return shown;
}

// The frames that begin a second holding more than three flips, as a
// counter started at each frame counts them.
std::vector<int> crowded_seconds(const std::vector<video::FlipSample>& shown) {
  std::vector<int> starts;
  for (std::size_t k = 0; k + 1 < shown.size(); ++k) {
    std::size_t end = k + 1;
    while (end < shown.size() && shown[end].seconds - shown[k + 1].seconds < 1.0) ++end;
    if (video::most_flips(shown.data() + k, end - k, 1.0) > video::MaxFlipsPerSecond)
      starts.push_back(int(k + 1));
  }
  return starts;
}

// The flips from the frame before a flash to the frame after it.
int flash_flips(const std::vector<video::FlipSample>& shown, const int flash[2]) {
  std::size_t from = std::size_t(flash[0] - 1), to = std::size_t(flash[1] + 2);
  return video::most_flips(shown.data() + from, to - from, 10.0);
}

// The show's three flashes, first and last frame.
constexpr int Flashes[3][2] = {{551, 568}, {1138, 1147}, {1709, 1729}};

TEST(GentleShow, WithoutTheFilterOnlyTheThreeFlashesFlipMoreThanThriceASecond) {
  std::vector<video::FlipSample> shown = show_luminance(nullptr);
  std::vector<int> crowded = crowded_seconds(shown);
  ASSERT_FALSE(crowded.empty());
  int in_flash[3] = {0, 0, 0};
  for (int frame : crowded) {
    bool inside = false;
    for (int i = 0; i < 3; ++i)
      if (frame >= Flashes[i][0] - 18 && frame <= Flashes[i][1]) {  // a second before, or in it
        inside = true;
        ++in_flash[i];
      }
    EXPECT_TRUE(inside) << "a crowded second starts at frame " << frame;
  }
  for (int i = 0; i < 3; ++i) EXPECT_GT(in_flash[i], 0) << "flash " << i;
  // Each flash flips at least six times: three white-and-black pairs.
  for (const auto& flash : Flashes) EXPECT_GE(flash_flips(shown, flash), 6) << flash[0];
}

TEST(GentleShow, ThroughTheFilterNoSecondHoldsMoreThanThreeFlips) {
  video::GentleFilter filter;
  std::vector<video::FlipSample> shown = show_luminance(&filter);
  EXPECT_TRUE(crowded_seconds(shown).empty());
  // The flashes are softened, not removed: each still makes a flip.
  for (const auto& flash : Flashes) EXPECT_GE(flash_flips(shown, flash), 1) << flash[0];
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
