// The terminal frontend on a terminal that has stopped reading: a pseudo
// terminal whose other side nobody reads, so the program's output fills it.
// A signal still ends the show, and a program waiting for room sleeps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "reference_show.h"

namespace {

using Clock = std::chrono::steady_clock;

// The terminal's size: large, so that the pictures of the opening (scaled
// to the terminal) are many times what a terminal holds unread.
constexpr unsigned short Columns = 320, Rows = 120;

// The program on a pseudo terminal that nobody reads.
struct StalledTerminal {
  int master = -1;
  pid_t pid = -1;
  termios before{};

  explicit StalledTerminal(bool nonblocking_stdout) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    std::string slave = ptsname(master);
    winsize size{Rows, Columns, 0, 0};
    ioctl(master, TIOCSWINSZ, &size);
    pid = fork();
    if (pid == 0) {
      setsid();
      int fd = open(slave.c_str(), O_RDWR);  // the controlling terminal now
      dup2(fd, STDIN_FILENO);
      dup2(fd, STDOUT_FILENO);
      int err = open("/dev/null", O_WRONLY);
      dup2(err, STDERR_FILENO);
      // As a parent may leave it: one open file for both, non-blocking.
      if (nonblocking_stdout)
        fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
      for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      setenv("TERM", "xterm-256color", 1);
      execl(LUMO_PROGRAM, LUMO_PROGRAM, "--terminal", "n", static_cast<char*>(nullptr));
      _exit(127);
    }
    tcgetattr(master, &before);
  }
  ~StalledTerminal() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (master >= 0) close(master);
  }

  // Bytes written and not read, once the amount has stopped growing for
  // half a second (the terminal is full), within timeout seconds.
  int filled(double timeout) {
    auto until = Clock::now() + std::chrono::duration<double>(timeout);
    int last = -1, now = 0;
    auto steady_since = Clock::now();
    while (Clock::now() < until) {
      ioctl(master, FIONREAD, &now);
      if (now != last) {
        last = now;
        steady_since = Clock::now();
      } else if (now > 0 && Clock::now() - steady_since > std::chrono::milliseconds(500)) {
        return now;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

  // The exit status (128 + n after signal n), or -1 if it has not ended
  // within timeout seconds; seconds says how long it took.
  int wait_exit(double timeout, double& seconds) {
    auto start = Clock::now();
    while (Clock::now() - start < std::chrono::duration<double>(timeout)) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
  }
};

// User and system time of a process so far, in seconds.
double cpu_seconds(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
  return ticks / double(sysconf(_SC_CLK_TCK));
}

TEST(StalledTerminal, TermEndsTheShowAndPutsTheKeyboardBack) {
  for (bool nonblocking : {false, true}) {
    SCOPED_TRACE(nonblocking ? "non-blocking standard output" : "blocking standard output");
    StalledTerminal t(nonblocking);
    ASSERT_GT(t.pid, 0);
    int unread = t.filled(reference::Patience);
    ASSERT_GT(unread, 0) << "the program wrote nothing";
    std::printf("%d bytes unread\n", unread);
    kill(t.pid, SIGTERM);
    double seconds = 0;
    EXPECT_EQ(t.wait_exit(reference::Patience, seconds), 128 + SIGTERM)
        << "not ended while the terminal does not read";
    std::printf("ended %.3f s after SIGTERM\n", seconds);
    termios after{};
    tcgetattr(t.master, &after);
    EXPECT_EQ(after.c_lflag & (ECHO | ICANON), t.before.c_lflag & (ECHO | ICANON));
    EXPECT_EQ(after.c_iflag & (IXON | ICRNL), t.before.c_iflag & (IXON | ICRNL));
  }
}

// Waiting for room is sleeping: a busy loop on a non-blocking descriptor
// would take a whole core for the two seconds watched.
TEST(StalledTerminal, WaitingForRoomTakesNoCpu) {
  for (bool nonblocking : {false, true}) {
    SCOPED_TRACE(nonblocking ? "non-blocking standard output" : "blocking standard output");
    StalledTerminal t(nonblocking);
    ASSERT_GT(t.pid, 0);
    ASSERT_GT(t.filled(reference::Patience), 0);
    double start = cpu_seconds(t.pid);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    double used = cpu_seconds(t.pid) - start;
    EXPECT_LT(used, 0.5) << used << " s of CPU in 2 s of waiting";
  }
}

}  // namespace
