// The window frontend run for real on a virtual X display (Xvfb): its
// picture of a still frame, grabbed from the display, against the picture
// the renderer makes of that frame.  And without a display, a forced window
// is refused with one line.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devices/video/gentle.h"
#include "devices/video/render.h"
#include "pane_picture.h"
#include "player/player.h"
#include "program/files/image_io.h"
#include "reference_show.h"

namespace {

using Clock = std::chrono::steady_clock;
using reference::Patience;

// The virtual display's size: the window's first choice, 1440 x 1080, fits
// exactly, so the picture fills the screen.
constexpr int ScreenWidth = 1440, ScreenHeight = 1080;
// A display for tests that read the window many times a second: the
// window's smallest start size, 400 x 300, is the largest that fits.
constexpr int SmallScreenWidth = 640, SmallScreenHeight = 480;

// A process started with fork and exec; killed and reaped at the end.
struct Child {
  pid_t pid = -1;
  ~Child() { stop(); }
  void stop() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status;
    waitpid(pid, &status, 0);
    pid = -1;
  }
};

// Starts Xvfb on a free display (of the size given, ScreenWidth x
// ScreenHeight otherwise); its number, or -1.  The server ends with the
// test's process, and holds none of its output: a test that dies leaves no
// server behind that keeps ctest waiting for the end of its output.  The
// number is read up to its newline: Xvfb writes the newline in a write of
// its own and ends with "Cannot write display number" where the pipe was
// closed after the digits (under load a later server then took the number,
// and the show found no server at it while the test saw another's show).
int start_xvfb(Child& xvfb, int width = ScreenWidth, int height = ScreenHeight) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t test = getpid();
  xvfb.pid = fork();
  if (xvfb.pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != test) _exit(127);  // the test died before this line
    int null = open("/dev/null", O_RDWR);
    for (int fd : {0, 1, 2}) dup2(null, fd);
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  bool whole = false;  // read up to its newline
  for (char c; !whole && number.size() < 8;) {
    ssize_t n = read(fds[0], &c, 1);
    if (n == 1 && c == '\n')
      whole = true;
    else if (n == 1)
      number += c;
    else if (n == 0 || errno != EINTR)
      break;
  }
  close(fds[0]);
  return whole && !number.empty() ? std::atoi(number.c_str()) : -1;
}

// ":N", the name of display N.  Appended, not `":" + std::to_string(n)`:
// gcc 12 at -O3 takes that operator+ for an overlapping copy (a false
// -Wrestrict).
std::string display_name(int number) {
  std::string name = ":";
  name += std::to_string(number);
  return name;
}

bool have_xvfb() { return std::system("command -v Xvfb > /dev/null 2>&1") == 0; }

// In the child, before exec of the program: the display, a silent audio
// driver, and, in a sanitizer build, no leak report at exit: the X11, GL
// and D-Bus libraries under SDL keep allocations of their own to the end
// (memory errors still fail the program).
void window_environment(const std::string& display) {
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::string options =
      std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
  setenv("ASAN_OPTIONS", options.c_str(), 1);
}

// Starts `lumotuuri --window ARGS...` on display (in window_environment,
// its standard error on err where err is not -1) as show.  The argument
// list is made before the fork: the child only execs.
void start_window_show(Child& show, const std::string& display, std::vector<std::string> args,
                       int err = -1) {
  args.insert(args.begin(), "--window");
  std::vector<char*> argv{const_cast<char*>(LUMO_PROGRAM)};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  show.pid = fork();
  if (show.pid == 0) {
    window_environment(display);
    if (err >= 0) dup2(err, STDERR_FILENO);
    execv(LUMO_PROGRAM, argv.data());
    _exit(127);
  }
}

// The mean colour of a rectangle of 0x00RRGGBB pixels, per channel.
struct Mean {
  double r = 0, g = 0, b = 0;
};
template <class Pixel>
Mean mean(int x0, int y0, int x1, int y1, Pixel pixel) {
  Mean m;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++n) {
      uint32_t p = pixel(x, y);
      m.r += p >> 16 & 0xFF;
      m.g += p >> 8 & 0xFF;
      m.b += p & 0xFF;
    }
  m.r /= n;
  m.g /= n;
  m.b /= n;
  return m;
}

// The mean colours of the cell at row r, column c of 80 x 25: in the
// picture (9 x 16 pixels), and on the screen that the window fills (18 x
// 43.2 pixels).
Mean picture_cell(const video::Frame& picture, int r, int c) {
  return mean(c * 9, r * 16, c * 9 + 9, r * 16 + 16,
              [&](int px, int py) { return picture.pixels[py * video::FrameWidth + px]; });
}
Mean screen_cell(XImage* image, int r, int c) {
  return mean(c * ScreenWidth / 80, r * ScreenHeight / 25, (c + 1) * ScreenWidth / 80,
              (r + 1) * ScreenHeight / 25,
              [&](int px, int py) { return uint32_t(XGetPixel(image, px, py)) & 0xFFFFFF; });
}
// The largest difference of two mean colours' channels.
double difference(const Mean& a, const Mean& b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// How many of the 80 x 25 cells of the screen's picture (the window filling
// it) differ from those of expected by their mean colour: cell by cell the
// mean colours agree where smoothing at the cell edges moves them a little;
// a different picture moves them a lot.  worst: the largest difference.
int cells_off(const video::Frame& expected, XImage* image, double& worst) {
  int off = 0;
  worst = 0;
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      double d = difference(picture_cell(expected, r, c), screen_cell(image, r, c));
      worst = std::max(worst, d);
      if (d > 12) ++off;
    }
  return off;
}

TEST(LiveWindow, ShowsTheRenderedPictureOfAStillFrame) {
  if (!have_xvfb()) GTEST_SKIP() << "Xvfb is not installed";
  constexpr int StillFrames = 40;
  int first = reference::first_still_run(StillFrames);
  ASSERT_GE(first, 0);
  int frame = first + StillFrames / 2;
  auto expected = std::make_unique<video::Frame>();
  video::render_screen(reference::show_frames()[std::size_t(frame)], true, *expected);

  Child xvfb, show;
  int number = start_xvfb(xvfb);
  ASSERT_GE(number, 0) << "Xvfb did not start";
  std::string display = display_name(number);
  auto start = Clock::now();
  start_window_show(show, display, {"n"});
  Display* x = nullptr;
  auto until = start + std::chrono::duration<double>(reference::frame_seconds(frame) + Patience);
  while (!x && Clock::now() < until) {
    x = XOpenDisplay(display.c_str());
    if (!x) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_NE(x, nullptr);

  // The screen is looked at from about the frame's time on (later where the
  // machine is slow to start the program) until it shows the frame.
  int off = -1;
  double worst = 0;
  // (The program cannot show the still run before its first frame's time.)
  std::this_thread::sleep_until(start +
                                std::chrono::duration<double>(reference::frame_seconds(first)));
  while (off != 0 && Clock::now() < until) {
    XImage* image =
        XGetImage(x, DefaultRootWindow(x), 0, 0, ScreenWidth, ScreenHeight, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    worst = 0;
    off = cells_off(*expected, image, worst);
    XDestroyImage(image);
    if (off != 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  XCloseDisplay(x);
  EXPECT_EQ(off, 0) << "cells whose colour differs; the worst by " << worst << " (frame " << frame
                    << ")";

  kill(show.pid, SIGTERM);
  int status = 0;
  waitpid(show.pid, &status, 0);
  show.pid = -1;
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
}

// Opens the display, within Patience seconds; null if it cannot.
Display* open_display(const std::string& name) {
  auto until = Clock::now() + std::chrono::duration<double>(Patience);
  Display* x = nullptr;
  while (!x && Clock::now() < until) {
    x = XOpenDisplay(name.c_str());
    if (!x) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return x;
}

// Waits up to `seconds` for test() to be true, checking every 20 ms.
template <class Test>
bool wait_until(double seconds, Test test) {
  auto until = Clock::now() + std::chrono::duration<double>(seconds);
  while (!test()) {
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Waits for the program's exit within Patience seconds: its status as
// waitpid gives it, with pid set to -1; -1 and pid kept if it goes on.
int wait_exit(pid_t& pid) {
  auto until = Clock::now() + std::chrono::duration<double>(Patience);
  int status = 0;
  while (Clock::now() < until) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

TEST(LiveWindow, ForcedWithoutADisplayIsOneLineAndStatus2) {
  std::string out = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + LUMO_PROGRAM +
                    " --window n 2>&1 < /dev/null; echo status=$?";
  std::string text = reference::command_output(out);
  std::size_t status = text.find("status=");
  ASSERT_NE(status, std::string::npos);
  EXPECT_EQ(text.substr(status), "status=2\n");
  std::string message = text.substr(0, status);
  EXPECT_EQ(message.rfind("lumotuuri: ", 0), 0u) << message;
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
}

// A display number that no X server has taken: no socket and no lock
// file for it.
std::string display_without_server() {
  for (int n = 150; n < 400; ++n) {
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(n),
                lock = "/tmp/.X" + std::to_string(n) + "-lock";
    if (access(socket.c_str(), F_OK) != 0 && access(lock.c_str(), F_OK) != 0)
      return display_name(n);
  }
  return "";
}

// Where SDL would fall back to a driver that draws into memory, a forced
// window is refused in one line (the timeout only ends a show that plays
// to no one).
TEST(LiveWindow, ForcedOnADisplayNoServerAnswersIsOneLineAndStatus2) {
  std::string display = display_without_server();
  ASSERT_FALSE(display.empty());
  // (No leak report in a sanitizer build: D-Bus, which SDL starts, keeps
  // an allocation of its own to the end; see window_environment.)
  std::string command =
      "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" env -u WAYLAND_DISPLAY "
      "DISPLAY=" +
      display + " SDL_AUDIODRIVER=dummy timeout -s KILL 30 " + LUMO_PROGRAM +
      " --window n 2>&1 < /dev/null; echo status=$?";
  std::string text = reference::command_output(command);
  std::size_t status = text.find("status=");
  ASSERT_NE(status, std::string::npos);
  EXPECT_EQ(text.substr(status), "status=2\n");
  std::string message = text.substr(0, status);
  EXPECT_EQ(
      message.rfind(
          "lumotuuri: cannot open a window: no display server answers at DISPLAY=" + display, 0),
      0u)
      << message;
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
}

// X errors while first_window looks: about a window that went meanwhile.
int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

// The topmost shown top-level window on the display, or 0.  A window not
// (yet) shown is passed over: SDL may make one, and unmake it, before the
// one it shows (its renderers' needs).
Window first_window(Display* x) {
  Window root_return, parent, *children = nullptr;
  unsigned int n = 0;
  Window found = 0;
  XSync(x, False);
  auto before = XSetErrorHandler(ignore_x_errors);
  if (XQueryTree(x, DefaultRootWindow(x), &root_return, &parent, &children, &n))
    for (unsigned int i = n; i-- > 0 && !found;) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable)
        found = children[i];
    }
  XSync(x, False);
  XSetErrorHandler(before);
  if (children) XFree(children);
  return found;
}

// Types a key into window w as the X server would deliver it.
void type_key(Display* x, Window w, KeySym sym) {
  XKeyEvent e{};
  e.display = x;
  e.window = w;
  e.root = DefaultRootWindow(x);
  e.time = CurrentTime;
  e.same_screen = True;
  e.keycode = XKeysymToKeycode(x, sym);
  e.type = KeyPress;
  XSendEvent(x, w, True, KeyPressMask, reinterpret_cast<XEvent*>(&e));
  e.type = KeyRelease;
  XSendEvent(x, w, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&e));
  XFlush(x);
}

// A hash of the whole screen's pixels.
uint64_t screen_hash(Display* x) {
  XImage* image =
      XGetImage(x, DefaultRootWindow(x), 0, 0, ScreenWidth, ScreenHeight, AllPlanes, ZPixmap);
  if (!image) return 0;
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (int y = 0; y < ScreenHeight; y += 2)
    for (int px = 0; px < ScreenWidth; px += 2) {
      h ^= uint64_t(XGetPixel(image, px, y)) & 0xFFFFFF;
      h *= 1099511628211ull;
    }
  XDestroyImage(image);
  return h;
}

TEST(LiveWindow, TheMenuTakesItsKeysInTheWindow) {
  if (!have_xvfb()) GTEST_SKIP() << "Xvfb is not installed";
  Child xvfb, show;
  int number = start_xvfb(xvfb);
  ASSERT_GE(number, 0) << "Xvfb did not start";
  std::string display = display_name(number);
  start_window_show(show, display, {});
  auto menu = std::make_unique<video::Frame>();
  video::render_screen(reference::menu_screen(), true, *menu);
  Display* x = open_display(display);
  ASSERT_NE(x, nullptr);
  // The screen shows the menu (cell by cell, as the still frame's test
  // compares): its key is waited for.
  auto shows_menu = [&] {
    XImage* image =
        XGetImage(x, DefaultRootWindow(x), 0, 0, ScreenWidth, ScreenHeight, AllPlanes, ZPixmap);
    if (!image) return false;
    double worst = 0;
    int off = cells_off(*menu, image, worst);
    XDestroyImage(image);
    return off == 0;
  };
  ASSERT_TRUE(wait_until(Patience, shows_menu)) << "the menu was not drawn";
  Window w = first_window(x);
  ASSERT_NE(w, 0u) << "no window";
  type_key(x, w, XK_5);  // a key the menu answers by drawing itself again
  // (0.7 s for it to go wrong: a slow machine can only make this weaker.)
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_TRUE(wait_until(Patience, shows_menu)) << "'5' was taken for an answer";
  type_key(x, w, XK_0);  // no sound: the menu ends and the show starts
  EXPECT_TRUE(wait_until(Patience, [&] { return !shows_menu(); })) << "'0' did not start the show";
  type_key(x, w, XK_Escape);
  int status = wait_exit(show.pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "Esc ends the show, status 0 (status " << status << ")";
  XCloseDisplay(x);
}

// The X server goes away under the show: the show ends through its way
// out, one line says so, and the status is 1.
TEST(LiveWindow, LosingTheDisplayEndsTheShowWithOneLineAndStatus1) {
  if (!have_xvfb()) GTEST_SKIP() << "Xvfb is not installed";
  Child xvfb, show;
  int number = start_xvfb(xvfb);
  ASSERT_GE(number, 0) << "Xvfb did not start";
  std::string display = display_name(number);
  char name[] = "/tmp/lumo-lost-XXXXXX";
  int err = mkstemp(name);
  ASSERT_GE(err, 0);
  start_window_show(show, display, {"n"}, err);
  close(err);
  Display* x = open_display(display);
  ASSERT_NE(x, nullptr);
  // The show is running once its window shows a picture.
  uint64_t empty = screen_hash(x);
  Window w = 0;
  auto until = Clock::now() + std::chrono::duration<double>(Patience);
  while (Clock::now() < until && (!(w = first_window(x)) || screen_hash(x) == empty))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_NE(w, Window(0)) << "the show's window did not appear";
  XCloseDisplay(x);
  xvfb.stop();  // the server ends, and with it every connection
  int status = wait_exit(show.pid);
  ASSERT_EQ(show.pid, -1) << "the show went on without its display";
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal "
                                 << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::string said;
  if (FILE* f = std::fopen(name, "r")) {
    char buf[512];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) said.append(buf, n);
    std::fclose(f);
  }
  std::remove(name);
  EXPECT_EQ(said, "lumotuuri: the connection to the display was lost\n");
}

// The voluntary context switches of a process's main thread so far: a
// thread that waits in one call without end makes no more of them.
long context_switches(pid_t pid) {
  std::string path = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status";
  std::string text = reference::command_output("cat " + path);
  std::size_t at = text.find("voluntary_ctxt_switches:");
  return at == std::string::npos ? -1 : std::atol(text.c_str() + at + 24);
}

// The X server stopped (SIGSTOP: there, but answering nothing) while the
// window draws: Xlib's wait for its reply never ends, and SIGTERM must end
// the show all the same, with its status.  The tune player draws at every
// tick, so the window's thread meets the stopped server at once.
TEST(LiveWindow, SigtermEndsTheShowWhileTheServerIsStopped) {
  if (!have_xvfb()) GTEST_SKIP() << "Xvfb is not installed";
  char dir[] = "/tmp/lumo-stopped-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string tune = std::string(dir) + "/t.rad";
  ASSERT_EQ(std::system((std::string(LUMO_PROGRAM) + " --export-tune=" + tune).c_str()), 0);
  Child xvfb, show;
  int number = start_xvfb(xvfb);
  ASSERT_GE(number, 0) << "Xvfb did not start";
  std::string display = display_name(number);
  start_window_show(show, display, {"--play-tune=" + tune});
  // The window is up and its picture changes: the tune plays.
  Display* x = open_display(display);
  ASSERT_NE(x, nullptr);
  auto until = Clock::now() + std::chrono::duration<double>(Patience);
  uint64_t first = 0;
  bool changing = false;
  while (!changing && Clock::now() < until) {
    uint64_t h = first_window(x) ? screen_hash(x) : 0;
    changing = first != 0 && h != 0 && h != first;
    if (h != 0 && first == 0) first = h;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  XCloseDisplay(x);
  ASSERT_TRUE(changing) << "the tune player's window did not draw";

  // Stopped; then the window's thread waits on the server, switching no
  // more.
  kill(xvfb.pid, SIGSTOP);
  long switches = context_switches(show.pid), same_for = 0;
  until = Clock::now() + std::chrono::duration<double>(Patience);
  while (same_for < 10 && Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    long now = context_switches(show.pid);
    same_for = now == switches ? same_for + 1 : 0;
    switches = now;
  }
  kill(show.pid, SIGTERM);
  int status = wait_exit(show.pid);
  kill(xvfb.pid, SIGCONT);
  EXPECT_EQ(show.pid, -1) << "SIGTERM was not honoured while the server was stopped";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
  std::system((std::string("rm -rf ") + dir).c_str());
}

}  // namespace

namespace {

// The mean relative luminance of the picture in window w: its largest 4:3
// rectangle, every third pixel each way; -1 when it cannot be read.
double window_luminance(Display* x, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(x, w, &a) || a.map_state != IsViewable) return -1;
  int width = a.width, height = a.width * 3 / 4;
  if (height > a.height) {
    height = a.height;
    width = a.height * 4 / 3;
  }
  int left = (a.width - width) / 2, top = (a.height - height) / 2;
  XImage* image = XGetImage(x, w, left, top, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!image) return -1;
  std::vector<uint32_t> pixels;
  for (int py = 0; py < height; py += 3)
    for (int px = 0; px < width; px += 3)
      pixels.push_back(uint32_t(XGetPixel(image, px, py)) & 0xFFFFFF);
  XDestroyImage(image);
  return video::mean_luminance(pixels.data(), pixels.size());
}

// The first flash (frames 551 to 569, 30.3 s to 31.3 s after the timer's
// start) as the window shows it, with and without --gentle, two shows side
// by side on two displays: the window's picture read as often as the
// display gives it, each second of it counted from its own start.
// Without the filter the flash flips many times a second; with it, no
// second holds more than three.
int ignore_gone_window(Display*, XErrorEvent*) { return 0; }

TEST(LiveWindow, GentleKeepsTheFlashToThreeFlipsASecondOnTheScreen) {
  if (!have_xvfb()) GTEST_SKIP() << "Xvfb is not installed";
  XSetErrorHandler(ignore_gone_window);     // a window read as it goes is read again
  constexpr double From = 26.0, To = 36.0;  // seconds after the start, around the flash
  struct Run {
    Child xvfb, show;
    std::string display;
    std::vector<video::FlipSample> samples;
  } runs[2];
  for (int gentle = 0; gentle < 2; ++gentle) {
    Run& r = runs[gentle];
    // A small screen (the window opens at 400 x 300 there): each reading
    // of the window then moves a thirteenth of the bytes of one at 1440 x
    // 1080, so that two shows and their readers on two slow cores (a
    // sanitizer build) still read the flash often enough to see it flip.
    int number = start_xvfb(r.xvfb, SmallScreenWidth, SmallScreenHeight);
    ASSERT_GE(number, 0) << "Xvfb did not start";
    r.display = display_name(number);
    if (gentle)
      start_window_show(r.show, r.display, {"--gentle", "n"});
    else
      start_window_show(r.show, r.display, {"n"});
  }
  auto start = Clock::now();
  auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  std::thread samplers[2];
  for (int gentle = 0; gentle < 2; ++gentle)
    samplers[gentle] = std::thread([&, gentle] {
      Run& r = runs[gentle];
      Display* x = XOpenDisplay(r.display.c_str());
      if (!x) return;
      std::this_thread::sleep_until(start + std::chrono::duration<double>(From));
      // The show's window as it is now (one made anew replaces the first).
      Window w = first_window(x);
      while (seconds() < To) {
        double y = w ? window_luminance(x, w) : -1;
        if (y >= 0)
          r.samples.push_back({y, seconds()});
        else
          w = first_window(x);
      }
      XCloseDisplay(x);
    });
  for (std::thread& t : samplers) t.join();
  int flips[2];
  for (int gentle = 0; gentle < 2; ++gentle) {
    std::vector<video::FlipSample>& s = runs[gentle].samples;
    ASSERT_GT(s.size(), 100u) << "the window was read too rarely";
    double at = 0;
    flips[gentle] = video::most_flips(s.data(), s.size(), 1.0, &at);
    std::printf("%s: %zu readings (%.0f a second), at most %d flips in a second (from %.2f s)\n",
                gentle ? "--gentle" : "plain", s.size(), double(s.size()) / (To - From),
                flips[gentle], at);
  }
  EXPECT_GT(flips[0], video::MaxFlipsPerSecond) << "the flash was not seen";
  EXPECT_LE(flips[1], video::MaxFlipsPerSecond);
  EXPECT_GE(flips[1], 1) << "the softened flash still flips";
}

}  // namespace

namespace {

// A property of window w of 32-bit items (CARDINAL, WINDOW, ATOM), or none.
std::vector<long> long_property(Display* x, Window w, const char* name) {
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  std::vector<long> out;
  if (XGetWindowProperty(x, w, XInternAtom(x, name, False), 0, 1 << 16, False, AnyPropertyType,
                         &type, &format, &count, &after, &data) == Success &&
      data && format == 32)
    out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
  if (data) XFree(data);
  return out;
}

std::string text_property(Display* x, Window w, const char* name) {
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  std::string out;
  if (XGetWindowProperty(x, w, XInternAtom(x, name, False), 0, 1024, False, AnyPropertyType, &type,
                         &format, &count, &after, &data) == Success &&
      data && format == 8)
    out.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  return out;
}

bool have_openbox() { return std::system("command -v openbox > /dev/null 2>&1") == 0; }

// On a 1920 x 1080 desktop with a window manager (openbox: a title bar and
// borders), without a panel and with one of 40 pixels along the bottom (a
// dock window that reserves that strip), the window opens at the largest
// start size that fits the rest with its frame (1200 x 900: 1440 x 1080
// and its title bar would not), wholly on the screen and off the panel,
// titled with the show's name and with an icon; its picture shows there.
void expect_window_fits(int panel_height);

TEST(LiveWindow, OpensWholeOnAFullHdDesktopWithAFrame) {
  if (!have_xvfb()) GTEST_SKIP() << "Xvfb is not installed";
  if (!have_openbox()) GTEST_SKIP() << "openbox is not installed";
  for (int panel : {0, 40}) {
    SCOPED_TRACE("panel " + std::to_string(panel));
    expect_window_fits(panel);
  }
}

// Errors of requests about windows that have gone meanwhile are no
// failure of the window under test.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

void expect_window_fits(int PanelHeight) {
  constexpr int Width = 1920, Height = 1080;
  XSetErrorHandler(ignore_x_error);
  constexpr unsigned long PanelColour = 0xFF00FF;  // no colour of the show's menu
  Child xvfb, wm, show;
  int number = start_xvfb(xvfb, Width, Height);
  ASSERT_GE(number, 0) << "Xvfb did not start";
  std::string display = display_name(number);
  Display* x = nullptr;
  ASSERT_TRUE(wait_until(10, [&] { return (x = XOpenDisplay(display.c_str())) != nullptr; }));
  Window root = DefaultRootWindow(x);
  wm.pid = fork();
  if (wm.pid == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  // (Started once it has set the work area, the last thing it does.)
  ASSERT_TRUE(wait_until(10, [&] {
    return !long_property(x, root, "_NET_SUPPORTING_WM_CHECK").empty() &&
           !long_property(x, root, "_NET_WORKAREA").empty();
  })) << "openbox did not start";

  // The panel: a dock along the bottom that reserves its strip.
  Window panel = 0;
  if (PanelHeight > 0) {
    XSetWindowAttributes pa{};
    pa.background_pixel = PanelColour;
    panel = XCreateWindow(x, root, 0, Height - PanelHeight, Width, PanelHeight, 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWBackPixel, &pa);
    Atom dock = XInternAtom(x, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(x, panel, XInternAtom(x, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&dock), 1);
    long strut[12] = {0, 0, 0, PanelHeight, 0, 0, 0, 0, 0, 0, 0, Width - 1};
    XChangeProperty(x, panel, XInternAtom(x, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(strut), 12);
    XChangeProperty(x, panel, XInternAtom(x, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(strut), 4);
    XSizeHints where{};
    where.flags = USPosition | USSize;  // where it is, not where the manager would put it
    where.x = 0;
    where.y = Height - PanelHeight;
    where.width = Width;
    where.height = PanelHeight;
    XSetWMNormalHints(x, panel, &where);
    XMapWindow(x, panel);
    XSync(x, False);
    // (A window mapped while the manager is still starting can be missed:
    // it is mapped again every half second until the strip is taken.)
    int tries = 0;
    ASSERT_TRUE(wait_until(15, [&] {
      std::vector<long> area = long_property(x, root, "_NET_WORKAREA");
      if (area.size() >= 4 && area[3] == Height - PanelHeight) return true;
      if (++tries % 25 == 0) {
        XUnmapWindow(x, panel);
        XMapWindow(x, panel);
        XSync(x, False);
      }
      return false;
    })) << "the window manager did not take the panel's strip off the work area";
  }

  start_window_show(show, display, {});  // the menu
  // The show's window among the window manager's clients (the one of its
  // process), once it has settled where the program puts it: two equal
  // readings 300 ms apart.
  Window client = 0;
  struct Geometry {
    int x, y, width, height;
    bool operator==(const Geometry&) const = default;
  };
  auto geometry = [&] {
    client = 0;
    for (long w : long_property(x, root, "_NET_CLIENT_LIST")) {
      std::vector<long> pid = long_property(x, Window(w), "_NET_WM_PID");
      if (!pid.empty() && pid[0] == show.pid) client = Window(w);
    }
    XWindowAttributes a{};
    int rx = 0, ry = 0;
    Window child;
    if (!client || !XGetWindowAttributes(x, client, &a) ||
        !XTranslateCoordinates(x, client, root, 0, 0, &rx, &ry, &child))
      return Geometry{0, 0, 0, 0};
    return Geometry{rx, ry, a.width, a.height};
  };
  Geometry g{};
  ASSERT_TRUE(wait_until(15, [&] {
    Geometry a = geometry();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    g = geometry();
    return a == g && g.width > 0;
  })) << "no window of the show settled";
  std::vector<long> extents = long_property(x, client, "_NET_FRAME_EXTENTS");  // l, r, t, b
  ASSERT_EQ(extents.size(), 4u) << "the window manager drew no frame";
  int left = int(extents[0]), right = int(extents[1]), top = int(extents[2]),
      bottom = int(extents[3]);
  EXPECT_GT(top, 0) << "a title bar";
  std::printf("window %dx%d at %d,%d; frame %d %d %d %d\n", g.width, g.height, g.x, g.y, left,
              right, top, bottom);
  // The largest start size that fits 1920 x 1040 less the frame: 1200 x 900
  // (1440 x 1080 would not).
  EXPECT_EQ(g.width, 1200);
  EXPECT_EQ(g.height, 900);
  EXPECT_GE(g.x - left, 0);
  EXPECT_GE(g.y - top, 0);
  EXPECT_LE(g.x + g.width + right, Width);
  EXPECT_LE(g.y + g.height + bottom, Height - PanelHeight) << "over the panel";
  EXPECT_EQ(text_property(x, client, "_NET_WM_NAME"), "Simulari Lumotuuri");
  // The desktop entry's icon of 64 x 64 (width, height, then the pixels).
  std::vector<long> icon = long_property(x, client, "_NET_WM_ICON");
  int icon_w = 0, icon_h = 0;
  std::vector<uint32_t> desktop;
  std::string error;
  ASSERT_TRUE(video::read_png(LUMO_WINDOW_ICON_PNG, icon_w, icon_h, desktop, error)) << error;
  ASSERT_EQ(icon.size(), 2 + desktop.size());
  EXPECT_EQ(icon[0], icon_w);
  EXPECT_EQ(icon[1], icon_h);
  int same = 0;
  for (std::size_t i = 0; i < desktop.size(); ++i)
    same += (uint32_t(icon[2 + i]) & 0xFFFFFF) == desktop[i];
  EXPECT_EQ(same, int(desktop.size())) << "the window's icon is the desktop's";

  // The picture on the screen: the menu's text inside the window's rect
  // (once the program has drawn it), and nothing of the panel there.
  int lit = 0, panel_coloured = 0;
  wait_until(Patience, [&] {
    XImage* image =
        XGetImage(x, root, g.x, g.y, unsigned(g.width), unsigned(g.height), AllPlanes, ZPixmap);
    if (!image) return false;
    lit = panel_coloured = 0;
    for (int py = 0; py < g.height; py += 2)
      for (int px = 0; px < g.width; px += 2) {
        unsigned long p = XGetPixel(image, px, py) & 0xFFFFFF;
        lit += p != 0;
        panel_coloured += p == PanelColour;
      }
    XDestroyImage(image);
    return lit > 100;
  });
  EXPECT_GT(lit, 100) << "the menu's text";
  EXPECT_EQ(panel_coloured, 0);

  XCloseDisplay(x);
  show.stop();
  wm.stop();
}

// The player's keys in the window: Space pauses, PgDn goes to the next
// scene, and the window shows that scene's first picture with the status
// line over its last row; q ends the show.
TEST(LiveWindow, PlayerKeysPauseAndSeekToASceneInTheWindow) {
  if (!have_xvfb()) GTEST_SKIP() << "Xvfb is not installed";
  Child xvfb, show;
  int number = start_xvfb(xvfb);
  ASSERT_GE(number, 0) << "Xvfb did not start";
  std::string display = display_name(number);
  start_window_show(show, display, {"n"});
  auto until = Clock::now() + std::chrono::duration<double>(Patience);  // the whole test's
  Display* x = open_display(display);
  ASSERT_NE(x, nullptr);
  // SDL may make a window and drop it for the one it shows: a key sent to
  // the dropped one is an error to be ignored, and the window is looked for
  // again before the keys are sent.
  XSetErrorHandler(ignore_x_errors);

  // The scene after the opening, paused, with its status line.
  player::StatusLine status;
  status.frame = player::Scenes[1].first_frame;
  status.paused = true;
  auto expected = std::make_unique<video::Frame>();
  video::render_screen(reference::show_frames()[std::size_t(status.frame)], true, *expected);
  uint8_t cells[2 * 80];
  player::status_row(status, 80, cells);
  video::draw_text_row(cells, 24, *expected);

  // The same picture with the play sign: its column is where the two
  // status lines differ (the double line of the pause sign lights more of
  // its cell than the triangle, so the two cells' mean colours differ).
  auto playing = std::make_unique<video::Frame>(*expected);
  player::StatusLine moving = status;
  moving.paused = false;
  uint8_t moving_cells[2 * 80];
  player::status_row(moving, 80, moving_cells);
  video::draw_text_row(moving_cells, 24, *playing);
  int sign = 0;
  while (sign < 80 && cells[2 * sign] == moving_cells[2 * sign]) ++sign;
  ASSERT_LT(sign, 80) << "the status lines paused and playing are the same";
  auto screen = [&](auto look) {
    XImage* image =
        XGetImage(x, DefaultRootWindow(x), 0, 0, ScreenWidth, ScreenHeight, AllPlanes, ZPixmap);
    if (!image) return false;
    bool seen = look(image);
    XDestroyImage(image);
    return seen;
  };
  // The status line's blue on the bottom row (the opening's first seconds
  // are black there), and its sign the pause sign.
  auto status_shown = [&](XImage* image) {
    Mean m = mean(0, ScreenHeight * 24 / 25, ScreenWidth, ScreenHeight,
                  [&](int px, int py) { return uint32_t(XGetPixel(image, px, py)) & 0xFFFFFF; });
    return m.b > 100 && m.r < 80;
  };
  auto pause_sign_shown = [&](XImage* image) {
    Mean got = screen_cell(image, 24, sign);
    return status_shown(image) && difference(got, picture_cell(*expected, 24, sign)) <
                                      difference(got, picture_cell(*playing, 24, sign));
  };

  // Space pauses once the show's timer runs (before, the start-up takes it
  // and ignores it): again until the status line shows, and then, once a
  // status line of a change while playing would be gone, with the pause
  // sign (on a loaded machine a Space can be taken after the next was
  // sent, which plays on: the next after that pauses again).  Then PgDn.
  bool paused = false;
  while (!paused && Clock::now() < until) {
    Window w = first_window(x);
    if (w) type_key(x, w, XK_space);
    auto wait = Clock::now() + std::chrono::milliseconds(1500);
    bool shown = false;
    while (!(shown = screen(status_shown)) && Clock::now() < wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    if (!shown) continue;
    std::this_thread::sleep_for(std::chrono::duration<double>(player::StatusSeconds + 1));
    paused = screen(pause_sign_shown);
  }
  ASSERT_TRUE(paused) << "the status line never came with the pause sign";
  type_key(x, first_window(x), XK_Next);
  int off = -1;
  double worst = 0;
  while (off != 0 && Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XImage* image =
        XGetImage(x, DefaultRootWindow(x), 0, 0, ScreenWidth, ScreenHeight, AllPlanes, ZPixmap);
    if (!image) continue;
    off = cells_off(*expected, image, worst);
    XDestroyImage(image);
  }
  EXPECT_EQ(off, 0) << "cells whose colour differs from frame " << status.frame
                    << " with the status line; the worst by " << worst;

  type_key(x, first_window(x), XK_q);
  int wait_status = 0;
  while (Clock::now() < until && waitpid(show.pid, &wait_status, WNOHANG) == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0) << "q ends the show";
  if (WIFEXITED(wait_status)) show.pid = -1;
  XCloseDisplay(x);
}

}  // namespace

namespace {

bool have_xterm() { return std::system("command -v xterm > /dev/null 2>&1") == 0; }

// In a terminal that answers that it shows sixels (xterm as a VT340, 80 x
// 25 cells in DejaVu Sans Mono, no inner border), the opening's CGA
// pictures are drawn as pixels: over the box of the banner words, the
// terminal's picture and the renderer's agree almost exactly (correlation
// at 160 x 100 in grey, as for the cells in tmux, where libchafa's glyphs
// reach 0.87).
TEST(LiveXterm, TheOpeningAsPixelsWhereTheTerminalShowsSixels) {
  if (!have_xvfb()) GTEST_SKIP() << "Xvfb is not installed";
  if (!have_xterm()) GTEST_SKIP() << "xterm is not installed";
  int length = 0;
  int first = reference::widest_still_banner(length);
  ASSERT_GE(first, 0) << "no still banner in the opening";
  int frame = first + length / 2;
  auto expected = std::make_unique<video::Frame>();
  video::render_screen(reference::show_frames()[std::size_t(frame)], true, *expected);

  Child xvfb, term;
  int number = start_xvfb(xvfb, 1280, 1024);
  ASSERT_GE(number, 0) << "Xvfb did not start";
  std::string display = display_name(number);
  auto start = Clock::now();
  term.pid = fork();
  if (term.pid == 0) {
    window_environment(display);
    execlp("xterm", "xterm", "-ti", "vt340", "-xrm", "XTerm*decTerminalID: vt340", "-xrm",
           "XTerm*numColorRegisters: 256", "-geometry", "80x25+0+0", "-b", "0", "-fa",
           "DejaVu Sans Mono", "-fs", "12", "-e", "env", "COLORTERM=truecolor", LUMO_PROGRAM,
           "--terminal", "n", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The words' box in the picture, with a margin.
  constexpr int Margin = 16;
  pane::Box box = pane::lit_box(expected->pixels, video::FrameWidth, video::FrameHeight, Margin);
  ASSERT_LT(box.x0, box.x1);
  constexpr double Likeness = 0.95;  // the correlation asked for

  // The terminal is looked at from the still banner's first frame's time
  // (the program cannot show it before) until its picture agrees, or
  // until Patience after the banner's end (later where the machine is slow
  // to start the terminal and the program); the best look counts.  Each
  // look: the same box of the picture's 4:3 area of cells (64 x 24 from
  // column 8: a row short of the bottom, where a picture would scroll the
  // terminal).
  std::this_thread::sleep_until(start +
                                std::chrono::duration<double>(reference::frame_seconds(first)));
  auto until = start + std::chrono::duration<double>(reference::frame_seconds(first + length) +
                                                     reference::Patience);
  Display* x = open_display(display);
  ASSERT_NE(x, nullptr);
  double r = -1;
  std::vector<uint32_t> shown_all;
  XWindowAttributes a{};
  while (r < Likeness && Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Window w = first_window(x);
    XWindowAttributes wa{};
    if (!w || !XGetWindowAttributes(x, w, &wa)) continue;
    XImage* image =
        XGetImage(x, w, 0, 0, unsigned(wa.width), unsigned(wa.height), AllPlanes, ZPixmap);
    if (!image) continue;
    std::vector<uint32_t> shown(std::size_t(wa.width) * std::size_t(wa.height));
    for (int py = 0; py < wa.height; ++py)
      for (int px = 0; px < wa.width; ++px)
        shown[std::size_t(py * wa.width + px)] = uint32_t(XGetPixel(image, px, py)) & 0xFFFFFF;
    XDestroyImage(image);
    double cell_w = wa.width / 80.0, cell_h = wa.height / 25.0;
    pane::Area area{int(8 * cell_w), int(64 * cell_w), int(24 * cell_h), video::FrameWidth,
                    video::FrameHeight};
    double look = pane::box_correlation(expected->pixels, box, shown.data(), wa.width, area);
    if (look > r) {
      r = look;
      a = wa;
      shown_all = std::move(shown);
    }
  }
  XCloseDisplay(x);
  ASSERT_FALSE(shown_all.empty()) << "no xterm";
  std::string error, out = ::testing::TempDir() + "opening_xterm.png";
  EXPECT_TRUE(video::write_png(out, shown_all.data(), a.width, a.height, error)) << error;
  std::printf("xterm %dx%d, frame %d: correlation %.3f (%s)\n", a.width, a.height, frame, r,
              out.c_str());
  EXPECT_GE(r, Likeness) << "frame " << frame;
}

}  // namespace
