// The live output on SDL's file-writing audio driver ("disk"), which asks
// for samples at the pace of a real device: the device's callback raises
// the timer interrupts, and a note keyed on in the handler of one tick
// starts in the device's stream where that tick falls.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "machines/linux/machine.h"
#include "program/sound/live_output.h"

namespace {

std::atomic<uint64_t> live_ticks{0};
constexpr uint64_t KeyOnTick = 30;

void live_handler() {
  if (live_ticks.load() == KeyOnTick) {
    const uint8_t writes[][2] = {{0x23, 0x21}, {0x63, 0xF0}, {0x40, 0x3F},
                                 {0x60, 0x00}, {0xA0, 0x41}, {0xB0, 0x32}};
    for (const auto& w : writes) {
      port_out(0x388, w[0]);
      port_out(0x389, w[1]);
    }
  }
  live_ticks.fetch_add(1);
  port_out(0x20, 0x20);
}

// Points SDL at its "disk" driver writing name in the temporary folder,
// powers the machine on with handler on the timer vector and the timer at
// divisor 1000h (291.3 ticks a second).  Returns the file's path.
std::string machine_on_disk_device(const char* name, InterruptHandler handler) {
  std::string file = (std::filesystem::temp_directory_path() / name).string();
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  machine::power_on();
  dos_set_vector(8, handler);
  port_out(0x43, 0x36);
  port_out(0x40, 0x00);
  port_out(0x40, 0x10);
  return file;
}

TEST(LiveOutput, TheDeviceClockDrivesTheTicksAndPlacesTheWrites) {
  live_ticks = 0;
  std::string file = machine_on_disk_device("lumo_opl2_live.raw", live_handler);

  audio::LiveOutput out;
  std::string error;
  ASSERT_TRUE(out.open(error)) << error;
  uint32_t rate = out.device_rate();
  out.start();
  out.play();
  for (int i = 0; i < 300 && live_ticks.load() < 2 * KeyOnTick; ++i) {
    EXPECT_TRUE(out.poll());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  out.close();
  dos_set_vector(8, pc::bios_timer_handler());
  ASSERT_GE(live_ticks.load(), 2 * KeyOnTick);
  EXPECT_EQ(out.ticks(), live_ticks.load());

  std::ifstream f(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
  std::filesystem::remove(file);
  std::vector<float> x(bytes.size() / sizeof(float));
  std::memcpy(x.data(), bytes.data(), x.size() * sizeof(float));
  // The driver writes silence while the device is paused, before start:
  // the callback's samples are the last frames() of the file.
  ASSERT_GE(x.size(), out.frames());
  double paused = double(x.size() - out.frames());
  // Where the handler of tick 30 ran: the end of timer period 31.
  double expected = paused + 31.0 * 4096 / 1193182 * rate;
  std::size_t first = 0;
  while (first < x.size() && std::fabs(x[first]) < 0.01f) ++first;
  ASSERT_LT(first, x.size());
  // The converter's filter spreads the start over a few samples either way.
  EXPECT_NEAR(double(first), expected, rate * 0.001);
  // And the sound before the note is silence.
  for (std::size_t i = 0; i + rate / 500 < first; ++i) ASSERT_LT(std::fabs(x[i]), 1e-3f) << i;
}

}  // namespace

namespace {

std::atomic<uint64_t> fallback_ticks{0};
void counting_handler() {
  fallback_ticks.fetch_add(1);
  port_out(0x20, 0x20);
}

// A device that stops asking for samples (here the file driver told to
// wait 1.5 s between buffers) is noticed within a second: one warning line,
// and the ticks go on from the plain timer thread.
TEST(LiveOutput, AStalledDeviceHandsTheTicksToTheTimerThread) {
  setenv("SDL_DISKAUDIODELAY", "1500", 1);
  fallback_ticks = 0;
  std::string file = machine_on_disk_device("lumo_opl2_stall.raw", counting_handler);

  audio::LiveOutput out;
  std::string error;
  ASSERT_TRUE(out.open(error)) << error;
  testing::internal::CaptureStderr();
  out.start();
  out.play();
  bool fell_back = false;
  for (int i = 0; i < 200 && !fell_back; ++i) {  // up to 2 s
    fell_back = !out.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  uint64_t at_fallback = fallback_ticks.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  uint64_t later = fallback_ticks.load();
  EXPECT_FALSE(out.poll());  // and it stays so, without a second line
  std::string warning = testing::internal::GetCapturedStderr();
  out.close();
  dos_set_vector(8, pc::bios_timer_handler());
  unsetenv("SDL_DISKAUDIODELAY");
  std::filesystem::remove(file);

  ASSERT_TRUE(fell_back);
  EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
  EXPECT_NE(warning.find("sound device stopped"), std::string::npos) << warning;
  EXPECT_GT(later - at_fallback, 20u);  // 58 expected in 200 ms
}

}  // namespace

namespace {

// --audio-device: the file driver lists its one device; the output opens
// it by that name and says so, and a name the sound system does not know
// is refused with the name in the reason, holding nothing.
TEST(LiveOutput, OpensADeviceByItsListedName) {
  std::string file = machine_on_disk_device("lumo_opl2_named.raw", counting_handler);
  std::vector<std::string> names;
  std::string error;
  ASSERT_TRUE(audio::output_device_names(names, error)) << error;
  ASSERT_FALSE(names.empty());

  audio::LiveOutput out;
  ASSERT_TRUE(out.open(names[0], error)) << error;
  EXPECT_EQ(out.device_name(), names[0]);
  EXPECT_EQ(out.driver(), "disk");
  EXPECT_GT(out.device_rate(), 0u);
  out.close();

  audio::LiveOutput wrong;
  EXPECT_FALSE(wrong.open("no such device here", error));
  EXPECT_NE(error.find("'no such device here'"), std::string::npos) << error;
  EXPECT_EQ(wrong.device_rate(), 0u);
  wrong.close();
  dos_set_vector(8, pc::bios_timer_handler());
  std::filesystem::remove(file);
}

}  // namespace
