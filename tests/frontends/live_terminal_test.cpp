// The terminal frontend run for real, in a tmux pane: what it shows, how it
// takes keys, and that the terminal is put back however the show ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "devices/cp437/cp437.h"
#include "devices/video/gentle.h"
#include "devices/video/render.h"
#include "pane_picture.h"
#include "player/player.h"
#include "program/files/image_io.h"
#include "reference_show.h"

namespace {

using Clock = std::chrono::steady_clock;
using reference::Patience;

// Runs a shell command; its standard output.
std::string run(const std::string& command) { return reference::command_output(command); }

std::string read_file(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string strip_right(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
  return s;
}

// A tmux server of its own with one pane of 80 x 25 running `command`
// under sh; the shell writes its pid to a file first.
class Pane {
 public:
  explicit Pane(const std::string& command) {
    dir_ = "/tmp/lumo-tmux-" + std::to_string(getpid()) + "-" + std::to_string(++count_);
    run("rm -rf " + dir_ + " && mkdir -p " + dir_);
    tmux_ =
        "tmux -L lumo-" + std::to_string(getpid()) + "-" + std::to_string(count_) + " -f /dev/null";
    // The terminal's modes after the program are written before its
    // status, so that a status read means "after" is whole.
    std::string script = "echo $$ > " + dir_ + "/shell; stty -g > " + dir_ + "/before; " + command +
                         "; s=$?; stty -g > " + dir_ + "/after; echo $s > " + dir_ +
                         "/status; sleep 600";
    std::ofstream(dir_ + "/run.sh") << script << "\n";
    run(tmux_ + " new-session -d -x 80 -y 25 'env -u DISPLAY -u WAYLAND_DISPLAY sh " + dir_ +
        "/run.sh'");
  }
  // A pane with an interactive shell (job control: Ctrl-Z, fg) at the
  // prompt, size columns x rows.
  Pane(int columns, int rows) {
    dir_ = "/tmp/lumo-tmux-" + std::to_string(getpid()) + "-" + std::to_string(++count_);
    run("rm -rf " + dir_ + " && mkdir -p " + dir_);
    tmux_ =
        "tmux -L lumo-" + std::to_string(getpid()) + "-" + std::to_string(count_) + " -f /dev/null";
    run(tmux_ + " new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
        " 'env -u DISPLAY -u WAYLAND_DISPLAY PS1=$ bash --norc --noprofile -i'");
  }
  void resize(int columns, int rows) {
    run(tmux_ + " resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }
  ~Pane() {
    run(tmux_ + " kill-server 2>/dev/null");
    run("rm -rf " + dir_);
  }
  std::string capture() { return run(tmux_ + " capture-pane -p"); }
  // The tmux command that reaches this pane's server.
  const std::string& tmux() const { return tmux_; }
  std::string display(const std::string& format) {
    return strip_right(run(tmux_ + " display -p '" + format + "'"));
  }
  void keys(const std::string& names) { run(tmux_ + " send-keys " + names); }
  std::string file(const std::string& name) { return strip_right(read_file(dir_ + "/" + name)); }

  // The program's pid: the shell's child, once it has one.
  int program_pid(double timeout) {
    auto until = Clock::now() + std::chrono::duration<double>(timeout);
    while (Clock::now() < until) {
      std::string shell = file("shell");
      if (!shell.empty()) {
        std::string child = strip_right(run("pgrep -P " + shell + " -x lumotuuri"));
        if (!child.empty()) return std::atoi(child.c_str());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

  // The program's exit status once the shell has written it (and with it
  // the terminal's modes in "after"), or "".
  std::string wait_status(double timeout) {
    auto until = Clock::now() + std::chrono::duration<double>(timeout);
    while (Clock::now() < until) {
      std::string s = file("status");
      if (!s.empty()) return s;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "";
  }

 private:
  static inline int count_ = 0;
  std::string dir_, tmux_;
};

bool have_tmux() { return std::system("tmux -V > /dev/null 2>&1") == 0; }

// Waits until the pane shows text containing `what`; the capture then.
std::string wait_for_text(Pane& pane, const std::string& what, double timeout) {
  auto until = Clock::now() + std::chrono::duration<double>(timeout);
  std::string shown;
  while (Clock::now() < until) {
    shown = pane.capture();
    if (shown.find(what) != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return shown;
}

const std::string Program = std::string(LUMO_PROGRAM) + " --terminal n";

// Waits until the pane shows the shell's screen again (the program has
// ended: no alternate screen, the cursor shown); false if not in time.
// Also after the status is written: tmux reads what the program wrote
// last on its own time, which the shell's status file does not wait for.
bool wait_for_shell_screen(Pane& pane, double timeout) {
  auto until = Clock::now() + std::chrono::duration<double>(timeout);
  while (Clock::now() < until) {
    if (pane.display("#{alternate_on} #{cursor_flag}") == "0 1") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The text page as the lines a pane of 80 x 25 shows.
std::string page_text(const video::Screen& s) {
  std::string text;
  for (int r = 0; r < 25; ++r) {
    std::string line;
    for (int c = 0; c < 80; ++c) {
      char bytes[4];
      line.append(bytes, cp437_utf8(s.memory[2 * (r * 80 + c)], bytes));
    }
    text += strip_right(line) + "\n";
  }
  return strip_right(text);
}

std::string pane_text(const std::string& captured) {
  std::istringstream in(captured);
  std::string line, text;
  while (std::getline(in, line)) text += strip_right(line) + "\n";
  return strip_right(text);
}

// Waits until the pane's text (pane_text) is `page`; the last capture.
std::string wait_for_page(Pane& pane, const std::string& page, double timeout) {
  auto until = Clock::now() + std::chrono::duration<double>(timeout);
  std::string shown;
  while (Clock::now() < until && pane_text(shown = pane.capture()) != page)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return shown;
}

// Waits until the pane shows the show's screen (alternate screen, cursor
// hidden); false if it does not within timeout seconds.
bool wait_for_show_screen(Pane& pane, double timeout) {
  auto until = Clock::now() + std::chrono::duration<double>(timeout);
  while (Clock::now() < until) {
    if (pane.display("#{alternate_on} #{cursor_flag}") == "1 0") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(LiveTerminal, PaneShowsTheTextPageOfAStillFrame) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  constexpr int StillFrames = 40;  // 2.2 s on the screen
  int first = reference::first_still_run(StillFrames);
  ASSERT_GE(first, 0) << "the show has no text picture that stays " << StillFrames << " frames";
  int frame = first + StillFrames / 2;
  const video::Screen& expected = reference::show_frames()[std::size_t(frame)];

  // The pane shows the frame's page while the still run lasts, from about
  // its time on (later where the machine is slow to start the program).
  auto start = Clock::now();
  Pane pane(Program);
  auto until = start + std::chrono::duration<double>(reference::frame_seconds(frame) + Patience);
  std::string shown;
  // (The program cannot show the still run before its first frame's time.)
  std::this_thread::sleep_until(start +
                                std::chrono::duration<double>(reference::frame_seconds(first)));
  while (Clock::now() < until && (shown = pane_text(pane.capture())) != page_text(expected))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(shown, page_text(expected)) << "frame " << frame;
  // A different frame of the show would not match: the page is not blank.
  EXPECT_NE(page_text(expected).find_first_not_of(" \n"), std::string::npos);
}

TEST(LiveTerminal, SignalsMidShowPutTheTerminalBack) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    Pane pane(Program);
    int pid = pane.program_pid(Patience);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(wait_for_show_screen(pane, Patience));  // the show's screen
    kill(pid, sig);
    EXPECT_EQ(pane.wait_status(Patience), std::to_string(128 + sig)) << "signal " << sig;
    EXPECT_TRUE(wait_for_shell_screen(pane, Patience)) << "signal " << sig;
    EXPECT_EQ(pane.file("after"), pane.file("before")) << "terminal modes after signal " << sig;
  }
}

// Every other signal whose default ends a process goes the same way out as
// INT, TERM and HUP; the crash signals put the terminal back and then end
// the program with the same signal (no core file: ulimit -c 0).  The panes
// run side by side.
TEST(LiveTerminal, EverySignalThatEndsTheProgramPutsTheTerminalBack) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    int sig;
    bool crash;
  } cases[] = {
      {SIGQUIT, false}, {SIGPIPE, false},      {SIGUSR1, false}, {SIGUSR2, false},
      {SIGALRM, false}, {SIGVTALRM, false},    {SIGPROF, false}, {SIGXCPU, false},
      {SIGXFSZ, false}, {SIGRTMIN + 1, false}, {SIGSEGV, true},  {SIGBUS, true},
      {SIGILL, true},   {SIGFPE, true},        {SIGABRT, true},
  };
  std::vector<std::unique_ptr<Pane>> panes;
  for (const Case& c : cases) {
    (void)c;
    panes.push_back(std::make_unique<Pane>("ulimit -c 0; " + Program));
  }
  for (std::size_t i = 0; i < panes.size(); ++i) {
    Pane& pane = *panes[i];
    int sig = cases[i].sig;
    SCOPED_TRACE("signal " + std::to_string(sig));
    int pid = pane.program_pid(Patience);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(wait_for_show_screen(pane, Patience));
    kill(pid, sig);
    // The shell says 128 + n both for a program that ended by the signal
    // and for one that exited with that status.
    EXPECT_EQ(pane.wait_status(Patience), std::to_string(128 + sig));
    EXPECT_TRUE(wait_for_shell_screen(pane, Patience));
    EXPECT_EQ(pane.file("after"), pane.file("before")) << "terminal modes";
  }
}

// A DISPLAY that no X server answers: the default frontend is the
// terminal, as with no DISPLAY at all.
TEST(LiveTerminal, ADisplayNoServerAnswersLeavesTheShowToTheTerminal) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  std::string display;
  for (int n = 150; n < 400 && display.empty(); ++n)
    if (access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) != 0 &&
        access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) != 0)
      display = std::string(":").append(
          std::to_string(n));  // (`":" + string`: a false -Wrestrict in gcc 12)
  ASSERT_FALSE(display.empty());
  // (No leak report in a sanitizer build: D-Bus, which SDL starts, keeps
  // an allocation of its own to the end.)
  Pane pane("ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" DISPLAY=" + display +
            " SDL_AUDIODRIVER=dummy " + std::string(LUMO_PROGRAM) + " n");
  ASSERT_GT(pane.program_pid(Patience), 0);
  EXPECT_TRUE(wait_for_show_screen(pane, Patience)) << "the show is not in the terminal";
  pane.keys("Escape");
  EXPECT_EQ(pane.wait_status(Patience), "0");
}

TEST(LiveTerminal, CursorKeysGoOnEscEnds) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  Pane pane(Program);
  ASSERT_GT(pane.program_pid(Patience), 0);
  ASSERT_TRUE(wait_for_show_screen(pane, Patience));
  pane.keys("Up Down Left Right F1 F5 F12 Home End PageUp DC");
  // (Not ended within 1.5 s: a slow machine can only make this weaker.)
  EXPECT_EQ(pane.wait_status(1.5), "") << "a cursor or function key ended the show";
  pane.keys("Escape");
  EXPECT_EQ(pane.wait_status(Patience), "0");
  EXPECT_TRUE(wait_for_shell_screen(pane, Patience));
  EXPECT_EQ(pane.file("after"), pane.file("before"));
}

// Below 80 x 24, or in a terminal that cannot place its cursor, one line
// says what to do and the status is 2.
TEST(LiveTerminal, TooSmallOrDumbTerminalsAreToldBeforeTheStart) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    const char* setup;
    const char* says;
  } cases[] = {
      {"stty cols 79 rows 25", "need 80x24, the terminal is 79x25: enlarge it or use --window"},
      {"stty cols 80 rows 23", "need 80x24, the terminal is 80x23: enlarge it or use --window"},
      {"export TERM=dumb", "TERM=dumb cannot place the cursor: use --window"},
  };
  for (const Case& c : cases) {
    Pane pane(std::string(c.setup) + "; " + Program + " 2> $(dirname $0)/errors");
    EXPECT_EQ(pane.wait_status(Patience), "2") << c.setup;
    std::string errors = pane.file("errors");
    EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
    EXPECT_EQ(errors.find('\n'), std::string::npos) << "one line: " << errors;
  }
}

// At 80 x 24 the show plays with the page's bottom row hidden, and says so
// in one line when it ends; the menu's own run (music chosen, no device
// here or there) prints nothing about sound when the sound is off.
TEST(LiveTerminal, EightyByTwentyFourPlaysAndSaysTheBottomRowWasHidden) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  Pane pane("stty cols 80 rows 24; " + Program + " 2> $(dirname $0)/errors");
  ASSERT_GT(pane.program_pid(Patience), 0);
  ASSERT_TRUE(wait_for_show_screen(pane, Patience));
  pane.keys("Escape");
  EXPECT_EQ(pane.wait_status(Patience), "0");
  EXPECT_EQ(pane.file("errors"),
            "lumotuuri: the terminal had 24 rows, so the page's bottom row was hidden");
}

// Shrunk below 80 x 24 mid-show, the pane shows one line of notice instead
// of a cropped page, and the page again once it is large enough.
TEST(LiveTerminal, ShrinkingShowsANoticeUntilLargeEnough) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  Pane pane(80, 25);
  pane.keys(std::string("'") + LUMO_PROGRAM + " --terminal' Enter");
  ASSERT_NE(wait_for_text(pane, "Simulari Lumotuuri Demo", Patience).find("Simulari"),
            std::string::npos);
  pane.resize(60, 20);
  std::string small = pane_text(wait_for_text(pane, "Enlarge", Patience));
  EXPECT_EQ(small, "Enlarge the terminal to 80x24 (now 60x20) or press Esc");
  pane.resize(80, 25);
  std::string again = wait_for_text(pane, "Simulari Lumotuuri Demo", Patience);
  EXPECT_NE(again.find("Simulari Lumotuuri Demo"), std::string::npos);
  EXPECT_EQ(again.find("Enlarge"), std::string::npos);
  pane.keys("Escape");
}

// The text of the line of a capture that contains `what`, or "".
std::string line_with(const std::string& captured, const std::string& what) {
  std::istringstream in(captured);
  for (std::string line; std::getline(in, line);)
    if (line.find(what) != std::string::npos) return strip_right(line);
  return "";
}

// --play-tune live: the tracker page at once (no menu), Space pauses and
// stops the clock, Space again plays on, and --seconds ends it.
TEST(LiveTerminal, TunePlayerShowsWhatPlaysAndPauses) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  std::string program = LUMO_PROGRAM;
  Pane pane(program + " --export-tune=$(dirname $0)/t.rad && " + program +
            " --terminal --play-tune=$(dirname $0)/t.rad --seconds=3 2> $(dirname $0)/errors");
  std::string shown = wait_for_text(pane, "Line  ", Patience);
  EXPECT_NE(line_with(shown, "Playing").find("t.rad at 18.2 Hz"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Simulari Lumotuuri Demo"), std::string::npos)
      << "the show's menu: " << shown;
  EXPECT_NE(line_with(shown, "Order").find("Pattern"), std::string::npos) << shown;
  pane.keys("Space");
  std::string paused = wait_for_text(pane, "PAUSED", Patience);
  std::string time_then = line_with(paused, "Time");
  ASSERT_NE(time_then.find("PAUSED"), std::string::npos) << paused;
  // (A slow machine can only make this weaker.)
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_EQ(line_with(pane.capture(), "Time"), time_then);  // the clock stands
  EXPECT_EQ(pane.file("status"), "");                       // and the end waits
  pane.keys("Space");
  EXPECT_EQ(pane.wait_status(Patience), "0");
}

// Without music (the argument n) a missing sound device is not mentioned;
// with music any line about it fits in 80 columns.
TEST(LiveTerminal, TheNoSoundLineOnlyWithMusicAndShort) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  for (const char* choice : {"n", "a"}) {
    Pane pane(std::string(LUMO_PROGRAM) + " --terminal " + choice + " 2> $(dirname $0)/errors");
    ASSERT_GT(pane.program_pid(Patience), 0);
    ASSERT_TRUE(wait_for_show_screen(pane, Patience)) << choice;
    pane.keys("Escape");
    EXPECT_EQ(pane.wait_status(Patience), "0") << choice;
    std::string errors = pane.file("errors");
    if (std::string(choice) == "n") {
      EXPECT_EQ(errors, "");
    }
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 80u) << line;
  }
}

// With no sound device (an SDL audio driver that does not exist), the line
// that the music is not heard belongs to a show that plays: after music
// was chosen at the menu, never after Ctrl-C there (its SIGINT sent to the
// program alone: the pane's shell would end on it too).
TEST(LiveTerminal, TheNoSoundLineOnlyForAShowThatPlays) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    const char* keys;  // or Ctrl-C
    const char* status;
    bool said;
  } cases[] = {{"", "130", false}, {"1", "0", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Pane pane("SDL_AUDIODRIVER=lumo-no-such-driver " + std::string(LUMO_PROGRAM) +
              " --terminal 2> $(dirname $0)/errors");
    int pid = pane.program_pid(Patience);
    ASSERT_GT(pid, 0);
    ASSERT_NE(wait_for_text(pane, "Simulari Lumotuuri Demo", Patience).find("Simulari"),
              std::string::npos);
    if (!*c.keys) kill(pid, SIGINT);
    if (*c.keys) {
      pane.keys(c.keys);
      std::string shown = pane.capture();
      auto until = Clock::now() + std::chrono::duration<double>(Patience);
      while (Clock::now() < until && shown.find("Simulari Lumotuuri Demo") != std::string::npos) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        shown = pane.capture();
      }
      pane.keys("Escape");
    }
    EXPECT_EQ(pane.wait_status(Patience), c.status);
    std::string errors = pane.file("errors");
    EXPECT_EQ(errors.find("no sound device") != std::string::npos, c.said) << errors;
  }
}

// The sound menu waits for its key as long as it takes, so its page stays
// still: the screen before and after a suspension, or a resize, can be
// compared line for line, once the menu's last line is on it (its lines
// are printed one by one).
const char* const MenuLine = "Simulari Lumotuuri Demo";
const char* const MenuLastLine = "1] ADLiB / BLASSU (default)";

// The pane's text once it shows the whole menu (or the last capture).
std::string wait_for_menu(Pane& pane, double timeout) {
  return pane_text(wait_for_text(pane, MenuLastLine, timeout));
}

TEST(LiveTerminal, SuspendAndResumeRedrawTheScreen) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  Pane pane(80, 25);
  pane.keys(std::string("'") + LUMO_PROGRAM + " --terminal' Enter");
  std::string before = wait_for_menu(pane, Patience);
  ASSERT_NE(before.find(MenuLine), std::string::npos) << before;
  ASSERT_NE(before.find(MenuLastLine), std::string::npos) << before;
  pane.keys("C-z");
  std::string stopped = wait_for_text(pane, "Stopped", Patience);
  EXPECT_NE(stopped.find("Stopped"), std::string::npos) << stopped;
  EXPECT_EQ(pane.display("#{alternate_on} #{cursor_flag}"), "0 1");  // the shell's screen
  pane.keys("'fg' Enter");
  EXPECT_TRUE(wait_for_show_screen(pane, Patience));
  EXPECT_EQ(pane_text(wait_for_page(pane, before, Patience)), before);
  pane.keys("0");  // no sound, and the show runs
  pane.keys("Escape");
  EXPECT_TRUE(wait_for_shell_screen(pane, Patience));  // the show has ended
  pane.keys("'echo resumed=$?' Enter");                // fg gives the status of the job
  std::string after = wait_for_text(pane, "resumed=0", Patience);
  EXPECT_NE(after.find("resumed=0"), std::string::npos) << after;
}

TEST(LiveTerminal, ResizeRedrawsWithoutGarbage) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  Pane pane(80, 25);
  pane.keys(std::string("'clear; ") + LUMO_PROGRAM + " --terminal' Enter");
  std::string small = wait_for_menu(pane, Patience);
  ASSERT_NE(small.find(MenuLine), std::string::npos) << small;
  ASSERT_NE(small.find(MenuLastLine), std::string::npos) << small;
  // Larger: the same page, centred, with blank all around.
  pane.resize(100, 31);
  std::string expected;
  std::istringstream lines(small);
  std::string line;
  for (int r = 0; r < 3; ++r) expected += "\n";
  while (std::getline(lines, line))
    expected += strip_right(line.empty() ? line : std::string(10, ' ') + line) + "\n";
  EXPECT_EQ(pane_text(wait_for_page(pane, strip_right(expected), Patience)), strip_right(expected));
  // And back.
  pane.resize(80, 25);
  EXPECT_EQ(pane_text(wait_for_page(pane, small, Patience)), small);
  pane.keys("Escape");  // at the menu: music, then the show ends at once
}

}  // namespace

namespace {

// The capture of an 80 x 25 pane drawn with DejaVu Sans Mono against the
// renderer's picture of the frame, over the box of the banner words (and a
// margin): both reduced to 160 x 100 in grey, their normalised correlation.
// The picture's 4:3 area in the pane is 66 x 25 cells from column 7 (cells
// taken as twice as tall as wide).  Quadrant blocks by threshold reached
// 0.72 here; the glyphs libchafa chooses 0.87.
TEST(LiveTerminal, TheOpeningsWordsReadAtEightyByTwentyFive) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  const std::string FontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  pane::PaneFont font;
  ASSERT_TRUE(font.open(FontPath, 20)) << FontPath << " (fonts-dejavu-core)";
  int length = 0;
  int first = reference::widest_still_banner(length);
  ASSERT_GE(first, 0) << "no still banner in the opening";
  int frame = first + length / 2;
  auto expected = std::make_unique<video::Frame>();
  video::render_screen(reference::show_frames()[std::size_t(frame)], true, *expected);

  // The words' box in the picture, with a margin, and the same box of the
  // pane's picture.
  constexpr int Margin = 16;
  pane::Box box = pane::lit_box(expected->pixels, video::FrameWidth, video::FrameHeight, Margin);
  ASSERT_LT(box.x0, box.x1) << "frame " << frame << " is black";
  constexpr int AreaLeft = 7, AreaColumns = 66;
  constexpr double Likeness = 0.80;  // the correlation asked for

  // The pane is looked at from the still banner's first frame's time (the
  // program cannot show it before) until its picture agrees, or until
  // Patience after the banner's end (later where the machine is slow to
  // start the program); the best look counts.
  auto start = Clock::now();
  Pane pane("COLORTERM=truecolor " + Program);
  std::this_thread::sleep_until(start +
                                std::chrono::duration<double>(reference::frame_seconds(first)));
  auto until =
      start + std::chrono::duration<double>(reference::frame_seconds(first + length) + Patience);
  double r = -1;
  pane::PanePicture drawn;
  while (r < Likeness && Clock::now() < until) {
    std::string captured = reference::command_output(pane.tmux() + " capture-pane -e -p -N");
    pane::PanePicture look = font.draw(pane::read_capture(captured, 80, 25), 80, 0, 0, 80, 25);
    pane::Area area{AreaLeft * font.cell_width(), AreaColumns * font.cell_width(), look.height,
                    video::FrameWidth, video::FrameHeight};
    double c = pane::box_correlation(expected->pixels, box, look.pixels.data(), look.width, area);
    if (c > r) {
      r = c;
      drawn = std::move(look);
    }
  }
  std::string error, out = ::testing::TempDir() + "opening_pane.png";
  EXPECT_TRUE(video::write_png(out, drawn.pixels.data(), drawn.width, drawn.height, error))
      << error;
  std::printf("frame %d: correlation %.3f (the pane drawn: %s)\n", frame, r, out.c_str());
  EXPECT_GE(r, Likeness) << "frame " << frame;
}

}  // namespace

namespace {

// The first flash (frames 551 to 569, 30.3 s to 31.3 s after the timer's
// start) as an 80 x 25 pane shows it, with and without --gentle, side by
// side: the pane captured as often as tmux answers, each capture drawn in
// DejaVu Sans Mono and its mean relative luminance taken, each second of
// them counted from its own start.  Without the filter the flash flips
// many times a second; with it, no second holds more than three.
TEST(LiveTerminal, GentleKeepsTheFlashToThreeFlipsASecondInThePane) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  const std::string FontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  constexpr double From = 26.0, To = 36.0;  // seconds after the start, around the flash
  auto start = Clock::now();
  Pane plain("COLORTERM=truecolor " + Program);
  Pane gentle("COLORTERM=truecolor " + std::string(LUMO_PROGRAM) + " --terminal --gentle n");
  auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  std::vector<video::FlipSample> samples[2];
  std::thread samplers[2];
  for (int g = 0; g < 2; ++g)
    samplers[g] = std::thread([&, g] {
      pane::PaneFont font;
      if (!font.open(FontPath, 10)) return;
      Pane& p = g ? gentle : plain;
      std::this_thread::sleep_until(start + std::chrono::duration<double>(From));
      while (seconds() < To) {
        double t = seconds();
        std::string captured = reference::command_output(p.tmux() + " capture-pane -e -p -N");
        pane::PanePicture drawn = font.draw(pane::read_capture(captured, 80, 25), 80, 0, 0, 80, 25);
        samples[g].push_back({video::mean_luminance(drawn.pixels.data(), drawn.pixels.size()), t});
      }
    });
  for (std::thread& t : samplers) t.join();
  int flips[2];
  for (int g = 0; g < 2; ++g) {
    ASSERT_GT(samples[g].size(), 100u) << "the pane was captured too rarely";
    double at = 0;
    flips[g] = video::most_flips(samples[g].data(), samples[g].size(), 1.0, &at);
    std::printf("%s: %zu captures (%.0f a second), at most %d flips in a second (from %.2f s)\n",
                g ? "--gentle" : "plain", samples[g].size(),
                double(samples[g].size()) / (To - From), flips[g], at);
  }
  EXPECT_GT(flips[0], video::MaxFlipsPerSecond) << "the flash was not seen";
  EXPECT_LE(flips[1], video::MaxFlipsPerSecond);
  EXPECT_GE(flips[1], 1) << "the softened flash still flips";
}

// The player's keys in the terminal: Space pauses and the status line
// says so over the page's bottom row (80 x 25), PgDn goes to the next
// scene, Right five seconds on; q ends the show.
TEST(LiveTerminal, PlayerKeysPauseSeekAndShowTheStatusLine) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  Pane pane(Program);
  ASSERT_GT(pane.program_pid(10), 0);
  // A Space before the show's timer runs goes to the start-up, which
  // ignores it: again until the status line answers, and then, once a
  // status line of a change while playing would be gone, with the pause
  // sign (on a loaded machine a Space can be taken after the next was
  // sent, which plays on: the next after that pauses again).
  const std::string PausedLine = "\u2551 0:0";  // the pause sign, the time
  std::string shown;
  for (int i = 0; i < 20 && shown.find(PausedLine) == std::string::npos; ++i) {
    pane.keys("Space");
    if (wait_for_text(pane, "Opening", 1.5).find("Opening") == std::string::npos) continue;
    std::this_thread::sleep_for(std::chrono::duration<double>(player::StatusSeconds + 1));
    shown = pane.capture();
  }
  EXPECT_NE(shown.find(PausedLine), std::string::npos) << shown;
  pane.keys("PageDown");
  shown = wait_for_text(pane, "0:31 / 2:05  Tunnel", 10);  // frame 575: 31.58 s
  EXPECT_NE(shown.find("0:31 / 2:05  Tunnel"), std::string::npos) << shown;
  pane.keys("Right");
  shown = wait_for_text(pane, "0:36 / 2:05", 10);  // frame 666: 36.58 s
  EXPECT_NE(shown.find("0:36 / 2:05"), std::string::npos) << shown;
  EXPECT_EQ(pane.wait_status(0.5), "") << "the show ended";
  pane.keys("q");
  EXPECT_EQ(pane.wait_status(10), "0");
}

}  // namespace
