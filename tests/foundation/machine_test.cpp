// The emulated PC: console, video modes, keyboard, timer, interrupts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "machines/linux/machine.h"

namespace {

class Machine : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::power_on();
    machine::set_virtual_clock(true);
    pc::set_event_hook(nullptr);
  }
  static std::string row(int r) {
    std::string s;
    for (int c = 0; c < 80; ++c) s += char(video_memory[160 * r + 2 * c]);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  static uint8_t attribute(int r, int c) { return video_memory[160 * r + 2 * c + 1]; }
};

TEST_F(Machine, ConsoleWritesLinesWrapsAndScrolls) {
  dos_print("first\n\rsecond\rS");
  EXPECT_EQ(row(0), "first");
  EXPECT_EQ(row(1), "Second");
  EXPECT_EQ(attribute(1, 0), 0x07);
  dos_print("\x1b[2J");  // clear and home
  EXPECT_EQ(row(1), "");
  std::string line(80, 'x');
  dos_print(line.c_str());  // fills row 0 exactly and wraps the cursor
  dos_print("y");
  EXPECT_EQ(row(1), "y");
  for (int i = 0; i < 24; ++i) dos_print("\n");  // 24 more line feeds: one scroll
  EXPECT_EQ(row(0), "y");
  video::Screen s;
  pc::copy_screen(s);
  EXPECT_EQ(s.cursor_row, 24);
  EXPECT_EQ(s.cursor_column, 1);
}

TEST_F(Machine, ConsoleColoursFollowTheAnsiDriver) {
  dos_print("\x1b[1;33;44mA\x1b[0mB");
  EXPECT_EQ(attribute(0, 0), 0x1E);  // yellow on blue
  EXPECT_EQ(attribute(0, 1), 0x07);
}

TEST_F(Machine, ModeSetsClearTheMemoryAsTheBiosDoes) {
  video_memory[5] = 0x42;
  bios_video(0x0006, 0);
  EXPECT_EQ(pc::video_mode(), video::ModeCga6);
  for (uint32_t i = 0; i < VideoMemorySize; ++i) ASSERT_EQ(video_memory[i], 0) << i;
  bios_video(0x0003, 0);
  EXPECT_EQ(pc::video_mode(), video::ModeText);
  for (uint32_t i = 0; i < VideoMemorySize; i += 2) {
    ASSERT_EQ(video_memory[i], 0x20);
    ASSERT_EQ(video_memory[i + 1], 0x07);
  }
  video::Screen s;
  pc::copy_screen(s);
  EXPECT_FALSE(s.bright_background);
  bios_video(0x1003, 0);
  pc::copy_screen(s);
  EXPECT_TRUE(s.bright_background);
  bios_video(0x0003, 0);  // a mode set brings blinking back
  pc::copy_screen(s);
  EXPECT_FALSE(s.bright_background);
}

TEST_F(Machine, KeysComeOutAsDosGivesThem) {
  machine::press_key('q');
  machine::press_extended_key(0x3B);  // F1
  EXPECT_EQ(dos_key_waiting(), 1);
  EXPECT_EQ(dos_read_key(), 'q');
  EXPECT_EQ(dos_read_key(), 0);
  EXPECT_EQ(dos_read_key(), 0x3B);
  EXPECT_EQ(dos_key_waiting(), 0);
}

// After a break every key test finds a key and every read is Esc.  Power-on
// ends a plain break (the last run's Esc, --until, a seek's) and keeps a
// signal's: the process is ending, and a run started after the signal
// ends at once.  (The signal's part runs in a child, as it stays for the
// process.)
TEST_F(Machine, ABreakIsEscAndOnlyASignalsOutlivesPowerOn) {
  machine::request_break(0);
  EXPECT_EQ(dos_key_waiting(), 1);
  EXPECT_EQ(dos_read_key(), 27);
  EXPECT_EQ(machine::break_reason(), 0);
  machine::power_on();
  EXPECT_FALSE(machine::break_requested());
  EXPECT_EQ(dos_key_waiting(), 0);
  EXPECT_EXIT(
      {
        machine::request_break(15);
        machine::power_on();
        bool kept = machine::break_requested() && machine::break_reason() == 15 &&
                    dos_key_waiting() == 1 && dos_read_key() == 27;
        std::exit(kept ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(Machine, TimerDivisorZeroMeansSixtyFiveThousand) {
  port_out(0x43, 0x36);
  port_out(0x40, 0x00);
  port_out(0x40, 0x40);
  EXPECT_EQ(pc::timer_divisor(), 0x4000u);
  port_out(0x43, 0x36);
  port_out(0x40, 0x00);
  port_out(0x40, 0x00);
  EXPECT_EQ(pc::timer_divisor(), 65536u);
}

int handler_runs;
bool acknowledge = true;
void counting_handler() {
  ++handler_runs;
  if (acknowledge) port_out(0x20, 0x20);
}

TEST_F(Machine, InterruptsWaitForTheFlagAndForTheAcknowledge) {
  handler_runs = 0;
  acknowledge = true;
  dos_set_vector(8, counting_handler);
  EXPECT_EQ(dos_get_vector(8), counting_handler);
  interrupts_off();
  interrupts_off();  // clearing a clear flag changes nothing
  machine::raise_timer_interrupt();
  EXPECT_EQ(handler_runs, 0);
  interrupts_on();
  EXPECT_EQ(handler_runs, 1);

  acknowledge = false;  // a handler that forgets the end of interrupt
  machine::raise_timer_interrupt();
  machine::raise_timer_interrupt();
  EXPECT_EQ(handler_runs, 2);
  acknowledge = true;
  port_out(0x20, 0x20);
  machine::raise_timer_interrupt();  // the controller is free again
  EXPECT_EQ(handler_runs, 3);
}

TEST_F(Machine, VirtualClockTicksOncePerKeyTest) {
  handler_runs = 0;
  dos_set_vector(8, counting_handler);
  for (int i = 0; i < 5; ++i) dos_key_waiting();
  EXPECT_EQ(handler_runs, 5);
  EXPECT_EQ(pc::timer_interrupts(), 5u);
}

TEST_F(Machine, OplPortsReachTheRegisterFile) {
  std::vector<std::pair<int, int>> seen;
  pc::set_opl_write_hook([&](uint8_t r, uint8_t v) { seen.emplace_back(r, v); });
  port_out(0x388, 0xB3);
  port_in(0x388);
  port_out(0x389, 0x2A);
  EXPECT_EQ(pc::opl_register(0xB3), 0x2A);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], std::make_pair(0xB3, 0x2A));
  pc::set_opl_write_hook(nullptr);
}

}  // namespace
