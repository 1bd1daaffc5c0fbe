// --play-tune at the tune's own rate: bit 6 of a RAD 1.0 tune's flags set
// ticks the replay at the standard 18.2 Hz, clear at 50 Hz.  The player is
// run in virtual time with the sound recorder on the machine's hooks, so
// every replay tick can be found on the sample grid.
#include "program/tune_player/tune_player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "devices/opl2/opl2.h"
#include "machines/linux/machine.h"
#include "program/sound/recorder.h"
#include "tests/music/player_state.h"
#include "tests/music/rad_builder.h"

namespace {

// A tune of speed 1 (a line every tick) whose 64 lines all play C-4 on
// channel 0 with instrument 1: the replay keys the note on at every tick.
std::vector<uint8_t> every_tick_tune(uint8_t flags) {
  radtest::Tune t;
  t.flags = flags;
  t.instruments = {{1, {0x01, 0x01, 0x00, 0x3F, 0xF0, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x00}}};
  std::vector<uint8_t> pattern;
  for (uint8_t line = 0; line < 64; ++line)
    radtest::add_line(pattern, line, {{0, 0x4C, 0x10, 0}}, line == 63);
  t.patterns = {pattern};
  return radtest::build(t);
}

struct Played {
  std::string status;             // the first text row of the screen
  std::vector<uint64_t> key_ons;  // the sample at which each key on sounds
  std::set<uint32_t> divisors;    // the timer's divisor at each tick
  uint64_t ticks = 0;             // timer interrupts while the player ran
  uint32_t divisor_after = 0;     // the timer's divisor once it has ended
  uint32_t bios_ticks = 0;        // the time of day's count it left
};

// Plays tune for seconds, headless, and records what happened.
Played play(const std::vector<uint8_t>& tune, const char* name, int seconds) {
  std::string path = (std::filesystem::temp_directory_path() / name).string();
  {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(tune.data()), std::streamsize(tune.size()));
  }
  radtest::reset_player();
  machine::power_on();
  machine::set_virtual_clock(true);
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(frontend::load_tune_file(path, bytes, error)) << error;

  Played p;
  audio::Recorder sound;
  pc::set_opl_write_hook([&](uint8_t reg, uint8_t value) {
    sound.on_write(reg, value);
    if (reg == 0xB0 && (value & 0x20)) p.key_ons.push_back(sound.samples().size());
  });
  pc::set_tick_hook([&](uint32_t divisor) {
    p.divisors.insert(divisor);
    sound.on_tick(divisor);
  });
  uint64_t before = pc::timer_interrupts();
  frontend::tune_player_program(seconds);
  p.ticks = pc::timer_interrupts() - before;
  sound.finish();
  pc::set_opl_write_hook(nullptr);
  pc::set_tick_hook(nullptr);
  machine::set_virtual_clock(false);

  for (int x = 0; x < 80; ++x) p.status += char(video_memory[2 * x]);
  p.status.erase(p.status.find_last_not_of(' ') + 1);
  p.divisor_after = pc::timer_divisor();
  p.bios_ticks = pc::bios_tick_count();
  std::filesystem::remove(path);
  return p;
}

struct RateCase {
  uint8_t flags;
  const char* file;
  uint32_t divisor;     // the timer's divisor while the tune plays
  uint64_t ticks;       // in 4 seconds
  uint32_t bios_ticks;  // the time of day: 4 s at 18.2 Hz either way
  const char* status;
};

class TuneRate : public testing::TestWithParam<RateCase> {};

// The k-th tick ends k periods of the divisor, and its key on sounds from
// the sample that begins there: floor(k x divisor x 49716 / 1193182).
// Four seconds at 50 Hz are 200 ticks of 994 or 995 samples (20 ms), at
// 18.2 Hz 73 ticks of 2730 or 2731 (54.9 ms).  The time of day advances at
// 18.2 Hz in both (the player passes every 65536 cycles on to the BIOS),
// and the timer is at its standard divisor again when the player ends.
TEST_P(TuneRate, TicksAtTheRateTheFlagsName) {
  const RateCase& c = GetParam();
  Played p = play(every_tick_tune(c.flags), c.file, 4);
  EXPECT_EQ(p.status, std::string("Playing ") +
                          (std::filesystem::temp_directory_path() / c.file).string() + " at " +
                          c.status);
  EXPECT_EQ(p.ticks, c.ticks);
  EXPECT_EQ(p.divisors, std::set<uint32_t>{c.divisor});
  ASSERT_EQ(p.key_ons.size(), c.ticks);
  for (uint64_t k = 1; k <= c.ticks; ++k)
    ASSERT_EQ(p.key_ons[k - 1], k * c.divisor * opl2::SampleRate / 1193182) << "tick " << k;
  EXPECT_EQ(p.divisor_after, 65536u);
  EXPECT_EQ(p.bios_ticks, c.bios_ticks);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, TuneRate,
    testing::Values(RateCase{0x01, "lumo_tune_50hz.rad", 23864, 200, 72, "50 Hz"},
                    RateCase{0x41, "lumo_tune_18hz.rad", 65536, 73, 73, "18.2 Hz"}));

// Bit 6 alone decides, whatever the speed bits, bit 5 and the description
// bit hold.
TEST(TuneRate, DivisorFromFlagsBitSix) {
  for (int flags : {0x00, 0x03, 0x1F, 0x20, 0x80, 0xBF}) {
    std::vector<uint8_t> tune = every_tick_tune(0);
    tune[17] = uint8_t(flags);
    EXPECT_EQ(frontend::tune_timer_divisor(tune), 23864u) << flags;
    tune[17] = uint8_t(flags | 0x40);
    EXPECT_EQ(frontend::tune_timer_divisor(tune), 65536u) << flags;
  }
}

}  // namespace
