// reference_show.cpp - the show's frames from a run in virtual time, and
// commands run through the shell.
#include "reference_show.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "shell/entry.h"

namespace reference {
namespace {

// Sizes the list in show_frames() and bounds what its hook stores; later frames are ignored.
constexpr int Frames = 2292;

bool same_text(const video::Screen& a, const video::Screen& b) {
  // 4000 bytes are 80 x 25 cells of character and attribute. Graphics screens never compare equal
  // here, so they cannot form a still run.
  return a.mode == video::ModeText && b.mode == video::ModeText &&
         a.bright_background == b.bright_background && std::memcmp(a.memory, b.memory, 4000) == 0;
}

}  // namespace

const std::vector<video::Screen>& show_frames() {
  static std::vector<video::Screen> frames;
  if (!frames.empty()) return frames;
  // Filling the list up front lets the hook store by index, and makes the next call return at
  // once.
  frames.resize(Frames);
  // Frame f is on the screen once the pass that processed tick 4f has
  // ended, at the next settled moment; the last one before the final mode
  // set.
  bool running = false;
  uint64_t start = 0;
  int delivered = -1;
  machine::power_on();
  machine::set_virtual_clock(true);
  pc::set_event_hook([&](pc::Event e) {
    if (e == pc::Event::TimerStarted) {
      running = true;
      start = pc::timer_interrupts();
    } else if (e == pc::Event::TimerStopped) {
      running = false;
    } else if (running && (e == pc::Event::Settled || e == pc::Event::ModeSetComing)) {
      uint64_t n = pc::timer_interrupts() - start;
      // Tick 1 completes frame 0 and tick 5 frame 1; counts between them are skipped. Zero is
      // ruled out first because n is unsigned.
      if (n == 0 || (n - 1) % 4 != 0) return;
      int f = int((n - 1) / 4);
      // Several events can arrive during one tick; only the first one stores the frame.
      if (f <= delivered || f >= Frames) return;
      delivered = f;
      pc::copy_screen(frames[std::size_t(f)]);
    }
  });
  const char* argv[] = {"LUMOTUURI.EXE", "n"};
  program_entry(2, argv);
  // The hook refers to locals of this function, so it must be removed before returning.
  pc::set_event_hook(nullptr);
  machine::set_virtual_clock(false);
  return frames;
}

const video::Screen& menu_screen() {
  static video::Screen menu;
  static bool made = false;
  if (made) return menu;
  made = true;
  machine::power_on();
  machine::set_virtual_clock(true);
  pc::set_event_hook([&](pc::Event e) {
    if (e != pc::Event::NoKeyToRead) return;
    pc::copy_screen(menu);
    // Once the menu is copied, the run has served its purpose; the break is requested so that it
    // does not go on waiting for a key.
    machine::request_break(0);
  });
  const char* argv[] = {"LUMOTUURI.EXE"};
  program_entry(1, argv);
  pc::set_event_hook(nullptr);
  machine::set_virtual_clock(false);
  return menu;
}

int first_still_run(int length) {
  const std::vector<video::Screen>& f = show_frames();
  int start = 0;
  for (int i = 1; i < int(f.size()); ++i) {
    // Comparing with the run's first frame is enough: with start 3 and length 5, frame 7 completes
    // the run.
    if (!same_text(f[std::size_t(i)], f[std::size_t(start)]))
      start = i;
    else if (i - start + 1 >= length)
      return start;
  }
  return -1;
}

int widest_still_banner(int& length) {
  const std::vector<video::Screen>& f = reference::show_frames();
  int best = -1, best_lit = 0;
  length = 0;
  for (int i = 0; i < int(f.size());) {
    int j = i + 1;
    while (j < int(f.size()) && f[std::size_t(j)].mode == f[std::size_t(i)].mode &&
           std::memcmp(f[std::size_t(j)].memory, f[std::size_t(i)].memory, 16384) == 0)
      ++j;
    if (f[std::size_t(i)].mode == video::ModeCga6 && j - i >= 40) {
      int lit = 0;
      for (uint8_t b : f[std::size_t(i)].memory) lit += std::popcount(unsigned(b));
      // The number of set bits decides, not the run's length; on a tie the earlier run stays.
      if (lit > best_lit) {
        best_lit = lit;
        best = i;
        length = j - i;
      }
    }
    i = j;
  }
  return best;
}

// Frame 100 is 400 ticks of 16384 clocks, or 6553600 clocks, divided by the timer's frequency.
double frame_seconds(int frame) { return frame * 4 * 16384.0 / pc::PitClockHz; }

std::string command_output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

}  // namespace reference
