// signals.cpp - ending signals through the show's way out, crash signals
// through a last-moment restore.
#include "program/signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "machines/linux/machine.h"
#include "program/files/output.h"

namespace frontend {
namespace {

// The signals whose default action ends the process without a fault.
const int EndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT,   SIGPIPE, SIGALRM, SIGTERM,
    SIGUSR1,   SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// The faults: the program cannot go on after these.
const int CrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS, SIGTRAP};

// The stack the crash handler runs on, so that a stack overflow's SEGV
// still finds room: 64 KiB, well above MINSIGSTKSZ and the handler's few
// hundred bytes.
constexpr std::size_t CrashStackBytes = 65536;
alignas(16) char crash_stack[CrashStackBytes];

// The armed restore.  `armed` is set last and cleared first, so the
// handler never reads a half-written copy.
std::atomic<bool> armed{false};
int restore_fd = -1;
bool restore_modes = false;
termios saved_modes;
char restore_bytes[MaxRestoreBytes];
std::size_t restore_size = 0;

std::atomic<void (*)(int)> ending_hook{nullptr};
std::atomic<bool> own_broken_pipes_passed{false};

// A SIGPIPE that the kernel raised for this process's own write to a pipe
// whose reader has gone: it comes as sent by the process itself (SI_USER
// from its own id), where one from another process carries that one's id.
bool own_broken_pipe(int sig, const siginfo_t* info) {
  return sig == SIGPIPE && info && info->si_code == SI_USER && info->si_pid == getpid();
}

void on_ending_signal(int sig, siginfo_t* info, void*) {
  int saved = errno;
  if (own_broken_pipes_passed.load() && own_broken_pipe(sig, info)) return;
  machine::request_break(sig);
  if (void (*hook)(int) = ending_hook.load()) hook(sig);
  errno = saved;
}

// Restores, removes the temporaries, and lets the signal do what it does
// by default: the disposition is back to SIG_DFL (SA_RESETHAND) and the
// signal is not blocked in here (SA_NODEFER), so raising it ends the
// process at once.  For a fault, returning would also do it.
void on_crash_signal(int sig) {
  restore_terminal_now();
  files::remove_pending_outputs();
  raise(sig);
}

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction old {};
  if (sigaction(sig, nullptr, &old) != 0) return;
  if (old.sa_handler == SIG_IGN) return;  // ignored by whoever started us
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

void install_ending(int sig) {
  struct sigaction old {};
  if (sigaction(sig, nullptr, &old) != 0) return;
  if (old.sa_handler == SIG_IGN) return;
  struct sigaction sa {};
  sa.sa_sigaction = on_ending_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_SIGINFO;
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void catch_signals() {
  stack_t stack{};
  stack.ss_sp = crash_stack;
  stack.ss_size = sizeof crash_stack;
  sigaltstack(&stack, nullptr);
  for (int sig : EndingSignals) install_ending(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) install_ending(sig);
  for (int sig : CrashSignals)
    install(sig, on_crash_signal, SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
}

void set_ending_signal_hook(void (*hook)(int sig)) { ending_hook = hook; }

void pass_over_own_broken_pipes(bool on) { own_broken_pipes_passed = on; }

int report_stopped(int sig, const std::string& what) {
  std::fprintf(stderr, "lumotuuri: stopped by signal %d; %s written\n", sig,
               what.empty() ? "nothing" : (what + " not").c_str());
  return 128 + sig;
}

void arm_terminal_restore(int fd, const termios* modes, const char* bytes, std::size_t size) {
  armed = false;
  restore_fd = fd;
  restore_modes = modes != nullptr;
  if (modes) saved_modes = *modes;
  restore_size = size < MaxRestoreBytes ? size : MaxRestoreBytes;
  std::memcpy(restore_bytes, bytes, restore_size);
  armed = true;
}

void disarm_terminal_restore() { armed = false; }

// One attempt at each: a terminal that does not read cannot be waited for
// here.
void restore_terminal_now() {
  if (!armed.exchange(false)) return;
  if (restore_fd >= 0 && restore_size > 0) {
    ssize_t n = write(restore_fd, restore_bytes, restore_size);
    (void)n;
  }
  if (restore_modes) tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
}

}  // namespace frontend
