// terminal.cpp - the terminal frontend: terminal modes, signals, the key
// loop and the screen updates.
//
// The main thread waits in poll() on standard input and on a pipe that the
// CPU thread (a new picture, the program's end) and the signal handlers
// (resize, suspend, resume) write a byte to.  Each new picture becomes at
// most one update; a slow terminal only makes updates rarer, since the CPU
// thread never waits for this one.
#include "program/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "devices/cp437/cp437.h"
#include "devices/video/gentle.h"
#include "devices/video/render.h"
#include "machines/linux/machine.h"
#include "program/screenshot.h"
#include "program/session.h"
#include "program/signals.h"
#include "program/terminal/term_keys.h"
#include "program/terminal/term_output.h"
#include "program/terminal/term_pace.h"
#include "program/terminal/term_paint.h"
#include "program/terminal/term_query.h"

namespace frontend {
namespace {

// How long a lone Esc waits for the rest of a sequence, in milliseconds.
constexpr int EscapeWaitMs = 30;
// How long the start waits for the terminal's answers to its queries.
constexpr int QueryWaitMs = 300;
// The longest poll when nothing is expected, in milliseconds (the program's
// end and new pictures wake the loop at once; this only bounds a missed
// wake-up).
constexpr int IdleWaitMs = 250;
// The poll while a blinking cell is on the screen (a phase lasts 229 ms).
constexpr int BlinkWaitMs = 20;
// The poll while --gentle holds a softened picture, to reach the screen's
// picture as soon as the second allows.
constexpr int GentleWaitMs = 50;
// The fewest rows the show plays in: the page's 25, or one fewer with its
// bottom row hidden.
constexpr int LeastRows = TextRows - 1;

// The bytes that put the screen back: an escape sequence cut short
// cancelled (CAN), synchronized output ended, colours reset, wrap and cursor
// on, the main screen.
constexpr char RestoreBytes[] = "\x18\x1b[?2026l\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

int wake_pipe[2] = {-1, -1};
std::atomic<bool> resized{false}, suspend_asked{false}, resumed{false};

termios saved_modes;
bool modes_saved = false;
bool screen_entered = false;

struct sigaction old_winch, old_tstp, old_cont;

void wake() {
  char b = 1;
  ssize_t n = write(wake_pipe[1], &b, 1);
  (void)n;  // a full pipe already wakes the loop
}

void on_signal(int sig) {
  int saved = errno;
  if (sig == SIGWINCH)
    resized = true;
  else if (sig == SIGTSTP)
    suspend_asked = true;
  else if (sig == SIGCONT)
    resumed = true;
  wake();
  errno = saved;
}

// The terminal's own output: waits for a terminal that is slow to read,
// but not once the show is ending (term_output.h).
TermOutput out;

bool show_ending() { return machine::break_requested(); }

void write_all(const char* data, std::size_t size) { out.write(data, size); }
void write_all(const std::string& s) { write_all(s.data(), s.size()); }

bool terminal_size(int& columns, int& rows) {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
  columns = ws.ws_col;
  rows = ws.ws_row;
  return true;
}

// 24-bit colour where the terminal announces it (COLORTERM), 256 otherwise.
ColourDepth colour_depth() {
  const char* c = std::getenv("COLORTERM");
  if (c && (std::strstr(c, "truecolor") || std::strstr(c, "24bit"))) return ColourDepth::True;
  return ColourDepth::Indexed256;
}

// Raw keyboard: no echo, no line editing, no flow control, bytes as they
// come; signals stay on, so Ctrl-C, Ctrl-Z and Ctrl-\ act as usual.
void enter_terminal() {
  if (tcgetattr(STDIN_FILENO, &saved_modes) == 0) {
    modes_saved = true;
    termios raw = saved_modes;
    raw.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
    raw.c_lflag &= ~tcflag_t(ECHO | ICANON | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
  }
  // Alternate screen, cursor hidden, no automatic wrap, page cleared.
  write_all(std::string("\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J"));
  screen_entered = true;
  arm_terminal_restore(out.fd(), modes_saved ? &saved_modes : nullptr, RestoreBytes,
                       sizeof RestoreBytes - 1);
}

// Everything back: the screen (RestoreBytes, one short try), then the saved
// keyboard modes, set at once (TCSANOW): waiting for the output to drain
// would wait for ever on a terminal that does not read.
void leave_terminal() {
  disarm_terminal_restore();
  if (screen_entered) out.write_last(RestoreBytes, sizeof RestoreBytes - 1);
  screen_entered = false;
  if (modes_saved) tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
  modes_saved = false;
}

// What the terminal answers at the start: synchronized output (DEC mode
// 2026), pixels (the kitty graphics protocol, or sixels among the device
// attributes) and the size of a cell in pixels (asked for, or else from the
// terminal's size in pixels where the kernel knows it).
struct Abilities {
  bool synchronized = false;
  PixelKind pixels = PixelKind::None;
  int cell_width = 0, cell_height = 0;
};

// The queries of term_query.h, then a device attributes request that every
// terminal answers, so the wait ends as soon as that answer is in (or
// after QueryWaitMs).
Abilities query_terminal(int columns, int rows) {
  write_all(std::string("\x1b[?2026$p\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[c"));
  std::string answer;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(QueryWaitMs);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    until - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) break;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, int(left)) <= 0) continue;
    char buf[256];
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) continue;
    answer.append(buf, std::size_t(n));
    if (device_attributes_seen(answer)) break;
  }
  Abilities a;
  a.synchronized = synchronized_output_known(answer);
  a.pixels = kitty_graphics_known(answer) ? PixelKind::Kitty
             : sixel_known(answer)        ? PixelKind::Sixel
                                          : PixelKind::None;
  if (!cell_pixels(answer, a.cell_width, a.cell_height)) {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
      a.cell_width = ws.ws_xpixel / std::max(columns, 1);
      a.cell_height = ws.ws_ypixel / std::max(rows, 1);
    }
  }
  if (a.cell_width <= 0 || a.cell_height <= 0) a.pixels = PixelKind::None;  // no size to draw at
  return a;
}

void install_signals() {
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, &old_winch);
  sigaction(SIGTSTP, &sa, &old_tstp);
  sigaction(SIGCONT, &sa, &old_cont);
}

void restore_signals() {
  sigaction(SIGWINCH, &old_winch, nullptr);
  sigaction(SIGTSTP, &old_tstp, nullptr);
  sigaction(SIGCONT, &old_cont, nullptr);
}

// Ctrl-Z: the terminal is given back, the process stops; on resumption the
// terminal is taken again and the whole screen redrawn.
void suspend() {
  leave_terminal();
  struct sigaction dfl {
  }, mine{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &mine);
  raise(SIGTSTP);  // stops here until SIGCONT
  sigaction(SIGTSTP, &mine, nullptr);
  enter_terminal();
}

// The one line shown in place of the page while the terminal is too small,
// cut to its width, at the top left.
std::string too_small_notice(int columns, int rows) {
  char line[160];
  std::snprintf(line, sizeof line, "Enlarge the terminal to %dx%d (now %dx%d) or press Esc",
                TextColumns, LeastRows, columns, rows);
  std::string text(line);
  if (int(text.size()) > columns) text.resize(std::size_t(std::max(columns, 0)));
  return "\x1b[H\x1b[0m" + text;
}

// The player's status line over the composed cells: on the row under the
// centred text page where the terminal has one, else over its last row.
void draw_status_row(TermPainter& painter, const player::StatusLine& status) {
  uint8_t cells[2 * TextColumns];
  player::status_row(status, TextColumns, cells);
  int left = std::max(0, (painter.columns() - TextColumns) / 2);
  int top = std::max(0, (painter.rows() - TextRows) / 2);
  int row = top + TextRows < painter.rows() ? top + TextRows : painter.rows() - 1;
  for (int c = 0; c < TextColumns && left + c < painter.columns(); ++c) {
    uint8_t ch = cells[2 * c], attr = cells[2 * c + 1];
    painter.cells()[row * painter.columns() + left + c] = {
        cp437_to_unicode(ch), video::TextPalette[attr & 0x0F], video::TextPalette[attr >> 4]};
  }
}

}  // namespace

bool terminal_present() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

int run_terminal(const Options& options) {
  if (!terminal_present()) {
    std::fprintf(
        stderr, "lumotuuri: the terminal frontend needs a terminal on standard input and output\n");
    return 2;
  }
  const char* term = std::getenv("TERM");
  if (!terminal_can_draw(term)) {
    std::fprintf(stderr,
                 "lumotuuri: TERM=%s cannot place the cursor: use --window or another terminal\n",
                 term ? term : "");
    return 2;
  }
  int columns = 0, rows = 0;
  if (!terminal_size(columns, rows)) {
    std::fprintf(stderr, "lumotuuri: cannot read the size of the terminal\n");
    return 2;
  }
  if (columns < TextColumns || rows < LeastRows) {
    std::fprintf(stderr,
                 "lumotuuri: need %dx%d, the terminal is %dx%d: enlarge it or use --window\n",
                 TextColumns, LeastRows, columns, rows);
    return 2;
  }
  if (pipe(wake_pipe) != 0) {
    std::fprintf(stderr, "lumotuuri: %s\n", std::strerror(errno));
    return 2;
  }
  for (int fd : wake_pipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);

  // The session's notices (no sound device) wait until the terminal is
  // given back, so that they stand on the main screen after the show.
  out.open(STDOUT_FILENO, show_ending);
  session_start(options, wake);
  install_signals();
  enter_terminal();
  Abilities abilities = query_terminal(columns, rows);
  bool synchronized = abilities.synchronized;
  ColourDepth depth = colour_depth();
  TermPainter painter;
  // Pixels where the terminal answered that it shows them, unless not asked for.
  auto set_pixels = [&] {
    PixelKind kind = options.pixels == TermPixels::None ? PixelKind::None : abilities.pixels;
    painter.set_pixels(kind, abilities.cell_width, abilities.cell_height,
                       options.pixels == TermPixels::All);
  };
  painter.configure(columns, rows, depth, synchronized);
  set_pixels();
  bool sextants =
      options.cga == CgaCells::Sextants ||
      (options.cga == CgaCells::Auto && terminal_draws_sextants(term, std::getenv("TERM_PROGRAM")));
  unsigned symbols = sextants ? SymbolsSextants : SymbolsBlocks;
  painter.set_symbols(symbols);
  bool too_small = false;       // smaller than the show needs: a notice instead of the page
  bool hid_bottom_row = false;  // a text page was shown without its last row
  // --gentle: the weight of each update, from the luminance of its cells.
  std::unique_ptr<video::GentleWeight> gentle;
  if (options.gentle) gentle = std::make_unique<video::GentleWeight>();
  bool gentle_holding = false;
  KeyDecoder keys;
  auto screen = std::make_unique<video::Screen>();
  bool have_screen = false;
  // A key for the show or the player; the player's screenshot is the
  // terminal's to write (its line waits with the notices for the end).
  std::string said;
  auto press = [&](Key k) {
    player::Action a = session_key({k.extended, k.code});
    if (a == player::Action::Screenshot && have_screen) {
      std::string line;
      save_screenshot(*screen, session_view().status.frame, line);
      said += "lumotuuri: " + line + "\n";
    }
  };
  // The status line as last painted (or none).
  bool status_drawn = false;
  player::StatusLine drawn_status;
  std::string update;
  auto start = std::chrono::steady_clock::now();
  auto seconds = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  bool shown_phase = true;
  bool waiting = false;  // a picture not yet painted, for want of budget
  BytePacer pacer(TerminalByteRate, TerminalByteBurst);

  while (!session_done()) {
    bool blinking = have_screen && TermPainter::has_blinking_cells(*screen);
    int timeout = keys.pending() ? EscapeWaitMs : blinking ? BlinkWaitMs : IdleWaitMs;
    PlayerView view = session_view();
    double now = session_seconds();
    if (status_visible(view, now) && !view.status.paused)
      timeout = std::max(
          0, std::min(timeout, int((view.changed + player::StatusSeconds - now) * 1000) + 1));
    if (gentle_holding) timeout = std::min(timeout, GentleWaitMs);
    if (waiting) timeout = std::min(timeout, 1 + int(pacer.wait_seconds(seconds()) * 1000));
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    int ready = poll(fds, 2, timeout);
    if (ready < 0 && errno != EINTR) break;

    if (fds[1].revents & POLLIN) {
      char drain[64];
      while (read(wake_pipe[0], drain, sizeof drain) > 0) {
      }
    }
    if (fds[0].revents & POLLIN) {
      uint8_t buf[256];
      ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n > 0) keys.feed(buf, std::size_t(n), press);
    } else if (fds[0].revents & (POLLHUP | POLLERR)) {
      machine::request_break(SIGHUP);  // the terminal has gone
    } else if (ready == 0 && keys.pending()) {
      keys.flush(press);
    }

    bool redraw = waiting;
    if (suspend_asked.exchange(false)) {
      suspend();
      resumed = true;
    }
    if (resumed.exchange(false)) {
      redraw = true;
      resized = true;  // the size may have changed meanwhile
    }
    if (resized.exchange(false)) {
      if (terminal_size(columns, rows)) {
        painter.configure(columns, rows, depth, synchronized);
        set_pixels();
      }
      write_all(std::string("\x1b[0m\x1b[2J"));
      too_small = columns < TextColumns || rows < LeastRows;
      if (too_small) write_all(too_small_notice(columns, rows));
      redraw = true;
    }
    if (session_take_picture(*screen)) {
      have_screen = true;
      redraw = true;
    }
    view = session_view();
    bool status_on = status_visible(view, session_seconds());
    if (status_on != status_drawn || (status_on && !(view.status == drawn_status))) redraw = true;
    bool phase = video::blink_phase_at(seconds());
    if (blinking && phase != shown_phase) redraw = true;
    if (gentle_holding) redraw = true;
    if (too_small) redraw = false;
    waiting = redraw && have_screen && !pacer.ready(seconds());
    if (redraw && have_screen && !waiting) {
      shown_phase = phase;
      update.clear();
      painter.compose(*screen, phase);
      if (gentle) {
        // The cells' luminance as a screen shows them; they are mixed
        // toward what was painted by the weight the filter gives.
        double t = gentle->weigh(painter.composed_luminance(), seconds());
        painter.set_mix(t);
        gentle_holding = t < 1.0;
      }
      if (screen->mode == video::ModeText && rows < TextRows) hid_bottom_row = true;
      if (status_on) draw_status_row(painter, view.status);
      status_drawn = status_on;
      drawn_status = view.status;
      painter.emit(update);
      if (gentle) gentle->shown(painter.shown_luminance(), seconds());
      write_all(update);
      pacer.spend(update.size());
    }
  }
  int status = session_finish();
  leave_terminal();
  out.close();
  restore_signals();
  std::string notices;
  session_take_notices(notices);
  if (hid_bottom_row)
    notices += "lumotuuri: the terminal had 24 rows, so the page's bottom row was hidden\n";
  notices += said;
  std::fputs(notices.c_str(), stderr);
  for (int& fd : wake_pipe) {
    close(fd);
    fd = -1;
  }
  return status;
}

}  // namespace frontend
