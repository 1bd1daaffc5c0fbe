// The shell: the sound choice, the tick timer and its service, the main
// loop, and the whole start-up and shutdown order, against fakes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "effects/tunnel.h"
#include "machines/linux/machine.h"
#include "music/replay.h"
#include "screen/text_screen.h"
#include "shell/entry.h"
#include "shell/main_loop.h"
#include "shell/random.h"
#include "shell/timer.h"
#include "tests/foundation/fakes.h"

namespace {

// A fresh machine in virtual time and the shell's state as at load.
class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::power_on();
    machine::set_virtual_clock(true);
    pc::set_event_hook(nullptr);
    fakes::reset();
    sound_choice = 2;
    tick_count = 0;
    last_order = 666;
    music_loop = 0;
    order_index = 0;
    quit_flag = 0;
    EffectMode = 0;
    canvas_top = 0;
    tunnel_offset = 0;
    model_angle_a = model_angle_b = model_angle_c = 0;
    random_state = 1;
  }
  void TearDown() override {
    pc::set_event_hook(nullptr);
    pc::set_port_log(false);
  }

  static std::vector<std::string> calls_starting(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& c : fakes::calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
};

// --- Sound choice -----------------------------------------------------------

TEST_F(Shell, FirstByteOfFirstArgumentChoosesTheSound) {
  struct Case {
    std::vector<const char*> args;
    int expected;
  };
  const Case cases[] = {
      {{"demo"}, 2},       {{"demo", "n"}, 0},     {{"demo", "N"}, 0},      {{"demo", "nope"}, 0},
      {{"demo", "a"}, 1},  {{"demo", "Adlib"}, 1}, {{"demo", "x"}, 2},      {{"demo", "1"}, 2},
      {{"demo", "-n"}, 2}, {{"demo", ""}, 2},      {{"demo", "n", "a"}, 0}, {{"demo", "x", "a"}, 2},
  };
  for (const Case& c : cases) {
    sound_choice = 2;
    parse_arguments(int(c.args.size()), c.args.data());
    EXPECT_EQ(sound_choice, c.expected) << (c.args.size() > 1 ? c.args[1] : "(none)");
  }
}

TEST_F(Shell, MenuKeysDecideOrAskAgain) {
  struct Case {
    std::vector<uint8_t> keys;
    int choice;  // sound_choice after the menu
    int draws;   // times the menu was drawn
  };
  const Case cases[] = {
      {{'0'}, 0, 1},      {{'1'}, 1, 1},
      {{13}, 1, 1},  // the offered keys
      {{'2', '0'}, 0, 2}, {{'9', 'a', 'A', 'n', '1'}, 1, 5},
      {{175, 13}, 1, 2},  // ask again
      {{27}, -21, 1},     {{' '}, -16, 1},
      {{12}, -36, 1},     {{14}, -34, 1},  // music
      {{47}, -1, 1},      {{176}, -128, 1},
      {{255}, -49, 1},    {{0}, -48, 1},
  };
  for (const Case& c : cases) {
    machine::power_on();
    machine::set_virtual_clock(true);
    int prints = 0;
    pc::set_event_hook([&](pc::Event e) {
      if (e == pc::Event::Settled) ++prints;
      if (e == pc::Event::NoKeyToRead) FAIL() << "the menu wanted another key";
    });
    for (uint8_t k : c.keys) machine::press_key(k);
    sound_choice = 2;
    run_menu();
    EXPECT_EQ(sound_choice, c.choice) << "first key " << int(c.keys[0]);
    EXPECT_EQ(prints, 5 * c.draws) << "first key " << int(c.keys[0]);
  }
}

TEST_F(Shell, MenuPageShowsTheStoredTexts) {
  machine::press_key('1');
  run_menu();
  auto row = [](int r) {
    std::string s;
    for (int c = 0; c < 80; ++c) s += char(TextScreen[160 * r + 2 * c]);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(row(0), "");  // erase, then line feed and carriage return
  EXPECT_EQ(row(1), "zOz : Tulppana ]I[ : Simulari Lumotuuri Demo");
  EXPECT_EQ(row(2), "");
  EXPECT_EQ(row(3), "Valitse \x84\x84nitulosteen tulostuslaite, ole hyv\x84:");
  EXPECT_EQ(row(4), "0] nOSOUND");
  EXPECT_EQ(row(5), "1] ADLiB / BLASSU (default)");
}

// --- Tick timer -------------------------------------------------------------

// A handler that stands in for the one owning vector 8 before the show.
int previous_calls;
void previous_handler() {
  ++previous_calls;
  port_out(0x20, 0x20);
}

TEST_F(Shell, StartAndStopTimerProgramTheTimerAndTheVector) {
  dos_set_vector(8, previous_handler);
  sound_choice = 0;
  pc::set_port_log(true);
  start_timer();
  size_t n;
  const pc::PortWrite* w = pc::port_log(n);
  ASSERT_EQ(n, 3u);
  EXPECT_EQ(w[0].port, 0x43);
  EXPECT_EQ(w[0].value, 0x36);
  EXPECT_EQ(w[1].port, 0x40);
  EXPECT_EQ(w[1].value, 0x00);
  EXPECT_EQ(w[2].port, 0x40);
  EXPECT_EQ(w[2].value, 0x40);
  EXPECT_EQ(pc::timer_divisor(), 16384u);
  EXPECT_NEAR(pc::timer_rate_hz(), 72.826, 0.001);
  EXPECT_EQ(dos_get_vector(8), timer_service);
  EXPECT_EQ(saved_timer_vector, previous_handler);

  stop_timer();
  EXPECT_EQ(dos_get_vector(8), previous_handler);
  EXPECT_EQ(pc::timer_divisor(), 65536u);
}

TEST_F(Shell, InFourTicksTheOldHandlerRunsOnceAndThreeTicksAcknowledge) {
  for (int sound : {0, 1}) {
    machine::power_on();
    machine::set_virtual_clock(true);
    fakes::reset();
    tick_count = 0;
    previous_calls = 0;
    dos_set_vector(8, previous_handler);
    sound_choice = int8_t(sound);
    start_timer();
    pc::set_port_log(true);
    for (int tick = 1; tick <= 8; ++tick) {
      pc::clear_port_log();
      int before = previous_calls;
      machine::raise_timer_interrupt();
      size_t n;
      const pc::PortWrite* w = pc::port_log(n);
      EXPECT_EQ(tick_count, tick);
      EXPECT_EQ(previous_calls - before, tick % 4 == 0 ? 1 : 0) << "tick " << tick;
      // Either way the tick ends with one end-of-interrupt byte and nothing
      // else (on the fourth it is the old handler's).
      ASSERT_EQ(n, 1u) << "tick " << tick;
      EXPECT_EQ(w[0].port, 0x20);
      EXPECT_EQ(w[0].value, 0x20);
    }
    EXPECT_EQ(calls_starting("replay").size(), sound ? 2u : 0u);
    EXPECT_EQ(calls_starting("tune_init").size(), sound ? 1u : 0u);
    stop_timer();
    EXPECT_EQ(calls_starting("stop").size(), sound ? 1u : 0u);
  }
}

TEST_F(Shell, TheBiosHandlerKeepsTheClockAtItsOwnRate) {
  sound_choice = 0;
  start_timer();
  uint32_t before = pc::bios_tick_count();
  for (int i = 0; i < 40; ++i) machine::raise_timer_interrupt();
  EXPECT_EQ(pc::bios_tick_count() - before, 10u);
  stop_timer();
}

TEST_F(Shell, MusicLoopSendsPositionThreeBackToZero) {
  // What the fake replay leaves in order_index after each of its ticks.
  const uint16_t replay_leaves[] = {0, 0, 1, 1, 2, 3, 0, 1, 2, 3, 0};
  // What the service must leave after each tick.
  const uint16_t expected_after[] = {0, 0, 1, 1, 2, 0, 0, 1, 2, 0, 0};
  const uint16_t expected_last[] = {0, 0, 1, 1, 2, 3, 0, 1, 2, 3, 0};
  size_t call = 0;
  fakes::on_replay = [&] { order_index = replay_leaves[call++]; };
  sound_choice = 1;
  music_loop = 3;
  start_timer();
  EXPECT_EQ(last_order, 666);
  for (size_t i = 0; i < std::size(replay_leaves); ++i) {
    for (int t = 0; t < 4; ++t) machine::raise_timer_interrupt();
    EXPECT_EQ(order_index, expected_after[i]) << "replay tick " << i;
    EXPECT_EQ(last_order, expected_last[i]) << "replay tick " << i;
  }
  stop_timer();
}

TEST_F(Shell, WithoutSoundTheMusicLoopNeverRuns) {
  // Position 3 under music_loop 3 is what the rule would send back to 0.
  sound_choice = 0;
  music_loop = 3;
  order_index = 3;
  start_timer();
  for (int t = 1; t <= 8; ++t) {
    machine::raise_timer_interrupt();
    EXPECT_EQ(order_index, 3) << "tick " << t;
    EXPECT_EQ(last_order, 666) << "tick " << t;
  }
  stop_timer();
  EXPECT_EQ(tick_count, 8);
  EXPECT_TRUE(calls_starting("replay").empty());
}

// --- Main loop --------------------------------------------------------------

TEST_F(Shell, EveryFrameOnceAndInOrderAfterADelay) {
  sound_choice = 0;
  start_timer();
  fakes::on_frame = [](int16_t f) {
    if (f == 0) EffectMode = 3;
    if (f == 2)  // a slow scene: nine ticks arrive while it works
      for (int i = 0; i < 9; ++i) machine::raise_timer_interrupt();
    if (f == 7) quit_flag = 1;
  };
  main_loop();
  stop_timer();

  // Frames 0..7 in order, each once; the ticks that arrived during frame 2
  // (ticks 9..17) are processed in the same pass, frames 3 and 4 included,
  // before the one drawing of that pass.
  std::vector<std::string> frames = calls_starting("frame");
  ASSERT_EQ(frames.size(), 8u);
  for (int f = 0; f < 8; ++f) EXPECT_EQ(frames[f], "frame " + std::to_string(f));
  auto at = [&](const std::string& c) {
    return std::find(fakes::calls.begin(), fakes::calls.end(), c) - fakes::calls.begin();
  };
  auto frame2 = at("frame 2"), frame4 = at("frame 4");
  EXPECT_EQ(std::count(fakes::calls.begin() + frame2, fakes::calls.begin() + frame4, "tunnel"), 0);
  EXPECT_EQ(fakes::calls[frame4 + 1], "tunnel");
  // One drawing per pass that found ticks: the passes of ticks 0..7, the one
  // that caught up with ticks 8..17, and those of ticks 18..28.
  EXPECT_EQ(std::count(fakes::calls.begin(), fakes::calls.end(), "tunnel"), 8 + 1 + 11);

  // One phase step per tick from tick 0 (the mode is set at frame 0, before
  // the step of its own tick) to tick 28, the one of frame 7: 29 steps.
  const uint16_t ticks = 29;
  EXPECT_EQ(model_angle_a, ticks);
  EXPECT_EQ(tunnel_offset, 64 * ticks + ticks / 2);
  uint32_t state = 1;
  uint8_t b = 0, c = 0;
  for (int i = 0; i < ticks; ++i) {
    state = state * 22695477u + 1;
    b = uint8_t(b + ((state >> 16) & 1) + 2);
    state = state * 22695477u + 1;
    c = uint8_t(c + ((state >> 16) & 1) + 1);
  }
  EXPECT_EQ(random_state, state);
  EXPECT_EQ(model_angle_b, b);
  EXPECT_EQ(model_angle_c, c);
}

TEST_F(Shell, DrawingFollowsTheEffectMode) {
  struct Case {
    uint8_t mode;
    std::vector<std::string> pass1, pass2;  // calls of the two drawing passes
    bool phases_move;
  };
  const Case cases[] = {
      {0, {}, {}, false},
      {1, {"tunnel", "transform", "model"}, {"tunnel", "transform", "model"}, true},
      {2, {"bars 1"}, {"bars 2"}, false},  // the tick count as it stands at the draw
      {3, {"tunnel"}, {"tunnel"}, true},
  };
  for (const Case& c : cases) {
    SetUp();
    sound_choice = 0;
    start_timer();
    fakes::on_frame = [&](int16_t) { EffectMode = c.mode; };
    // Two passes: tick 0 (frame 0 sets the mode) and tick 1; the quit flag
    // set at the start of the second pass ends the loop after it.
    pc::set_event_hook([&](pc::Event e) {
      if (e == pc::Event::Settled && tick_count == 1) quit_flag = 1;
    });
    main_loop();
    stop_timer();
    std::vector<std::string> expected{"frame 0"};
    expected.insert(expected.end(), c.pass1.begin(), c.pass1.end());
    expected.insert(expected.end(), c.pass2.begin(), c.pass2.end());
    EXPECT_EQ(fakes::calls, expected) << "mode " << int(c.mode);
    EXPECT_EQ(tunnel_offset, c.phases_move ? 64 + 65 : 0) << "mode " << int(c.mode);
    EXPECT_EQ(model_angle_a, c.phases_move ? 2 : 0) << "mode " << int(c.mode);
    EXPECT_EQ(random_state != 1, c.phases_move) << "mode " << int(c.mode);
  }
}

TEST_F(Shell, TunnelModesPresentFromCanvasTopWithinTheCanvas) {
  struct Case {
    int16_t top;
    int first_presented;
  };
  const Case cases[] = {{0, 0}, {240, 240}, {1919, 1919}, {1920, 1919}, {-40, 0}};
  for (const Case& c : cases) {
    SetUp();
    sound_choice = 0;
    fill_screen(TextScreen, 0x00B0);
    std::memset(EffectCanvas, 0x5A, sizeof EffectCanvas);
    start_timer();
    fakes::on_frame = [&](int16_t) {
      EffectMode = 3;
      canvas_top = c.top;
      quit_flag = 1;
    };
    main_loop();
    stop_timer();
    for (int cell = 0; cell < 2000; ++cell) {
      uint8_t expected = cell >= c.first_presented && cell < 1920 ? 0x5A : 0x00;
      ASSERT_EQ(TextScreen[2 * cell + 1], expected) << "top " << c.top << " cell " << cell;
      ASSERT_EQ(TextScreen[2 * cell], 0xB0);
    }
  }
}

TEST_F(Shell, EscEndsTheShowAfterThePassAndOtherKeysDoNothing) {
  sound_choice = 0;
  start_timer();
  fakes::on_frame = [](int16_t f) {
    if (f == 1) machine::press_key('x');
    if (f == 2) machine::press_extended_key(0x48);  // up: 0 then 48h
    if (f == 3) machine::press_key(27);
    if (f == 50) quit_flag = 1;  // not reached
  };
  main_loop();
  stop_timer();
  // Esc is read at the start of the pass after the one of frame 3, which
  // processes tick 13 and ends the loop.
  EXPECT_EQ(calls_starting("frame").back(), "frame 3");
  EXPECT_EQ(tick_count, 14);
}

TEST_F(Shell, APassWithoutANewTickOnlyTestsTheKeyboard) {
  // Real time: a tick arrives at every second key test only.
  machine::set_virtual_clock(false);
  sound_choice = 0;
  start_timer();
  int key_tests = 0;
  pc::set_event_hook([&](pc::Event e) {
    if (e == pc::Event::Settled && ++key_tests % 2 == 1) machine::raise_timer_interrupt();
  });
  fakes::on_frame = [](int16_t f) {
    if (f == 0) EffectMode = 3;
    if (f == 3) quit_flag = 1;  // tick 12
  };
  main_loop();
  stop_timer();
  // Thirteen ticks (0..12), each drawn once; the passes between them drew
  // nothing.
  EXPECT_EQ(tick_count, 13);
  EXPECT_EQ(std::count(fakes::calls.begin(), fakes::calls.end(), "tunnel"), 13);
  EXPECT_EQ(key_tests, 25);
}

TEST_F(Shell, TicksCountedPastTheLastFrameAreStillProcessed) {
  sound_choice = 0;
  start_timer();
  fakes::on_frame = [](int16_t f) {
    if (f == 5) {
      quit_flag = 1;
      for (int i = 0; i < 8; ++i) machine::raise_timer_interrupt();
    }
  };
  main_loop();
  stop_timer();
  std::vector<std::string> frames = calls_starting("frame");
  ASSERT_EQ(frames.size(), 8u);
  EXPECT_EQ(frames.back(), "frame 7");
}

// --- The whole program --------------------------------------------------------

TEST_F(Shell, StartUpAndShutdownInOrder) {
  fakes::on_frame = [](int16_t f) {
    if (f == 0) bios_video(0x0006, 0);  // a scene leaves a graphics mode
    if (f == 3) quit_flag = 1;
  };
  bool vector_restored_before_stop = false;
  std::vector<pc::Event> shutdown;
  pc::set_event_hook([&](pc::Event e) {
    if (e == pc::Event::ModeSetComing || e == pc::Event::TimerStopped) shutdown.push_back(e);
    if (e == pc::Event::TimerStopped) {
      vector_restored_before_stop = fakes::calls.back() != "stop";
      video_memory[2 * 1000] = 'X';  // only the final ESC [2J clears it
    }
  });
  const char* argv[] = {"DEMO.EXE", "a"};
  program_entry(2, argv);
  std::vector<std::string> head(fakes::calls.begin(), fakes::calls.begin() + 4);
  EXPECT_EQ(head, (std::vector<std::string>{"precalc", "init_bars", "tune_init", "frame 0"}));
  EXPECT_EQ(fakes::calls.back(), "stop");
  EXPECT_TRUE(vector_restored_before_stop);
  // The scene's mode set, then the shutdown's text mode before the timer.
  EXPECT_EQ(shutdown, (std::vector<pc::Event>{pc::Event::ModeSetComing, pc::Event::ModeSetComing,
                                              pc::Event::TimerStopped}));
  EXPECT_EQ(music_loop, 3);
  EXPECT_EQ(dos_get_vector(8), pc::bios_timer_handler());
  EXPECT_EQ(pc::timer_divisor(), 65536u);
  // Text mode 3, and the last output, ESC [2J, left a blank page.
  EXPECT_EQ(pc::video_mode(), video::ModeText);
  video::Screen screen;
  pc::copy_screen(screen);
  for (int i = 0; i < 4000; i += 2) {
    ASSERT_EQ(screen.memory[i], 0x20);
    ASSERT_EQ(screen.memory[i + 1], 0x07);
  }
  EXPECT_EQ(screen.cursor_row, 0);
  EXPECT_EQ(screen.cursor_column, 0);
}

}  // namespace
