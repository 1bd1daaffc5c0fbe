// scout.cpp - the child that runs the show ahead for the sound card's states.
#include "program/scout.h"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <new>

#include "machines/linux/machine.h"
#include "program/run/show_run.h"

namespace frontend {
namespace {

// States for the whole show (9165 passes) and a margin.
constexpr int64_t MaxStates = 9200 / ScoutEvery + 2;

// The memory shared with the child: how many states are ready, then the
// states.  State i is the card as the tick of pass (i + 1) * ScoutEvery
// began; the child fills it and only then raises `ready` past it.
struct Shared {
  std::atomic<int64_t> ready;
  audio::SoundCard::State states[MaxStates];
};

Shared* shared = nullptr;
pid_t child = -1;

// The child's run: never returns.
[[noreturn]] void scout_main() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM})
    std::signal(sig, SIG_DFL);
  prctl(PR_SET_PDEATHSIG, SIGKILL);  // it has no use once its parent is gone
  if (getppid() == 1) _exit(0);

  static audio::SoundCard card;
  card.reset();
  card.set_sink([](void*, const int16_t*, std::size_t) {}, nullptr);  // made and dropped
  machine::power_on();
  machine::set_virtual_clock(true);
  pc::set_opl_write_hook([](uint8_t reg, uint8_t value) { card.write(reg, value); });
  pc::set_tick_hook([](uint32_t divisor) {
    if (pc::timer_running()) {
      int64_t pass = pc::current_pass();
      int64_t i = pass / ScoutEvery - 1;
      if (pass % ScoutEvery == 0 && i >= 0 && i < MaxStates) {
        shared->states[i] = card.state();
        shared->ready.store(i + 1, std::memory_order_release);
      }
    }
    card.tick(divisor);
  });
  enter_program({"a"});
  _exit(0);
}

}  // namespace

void scout_start() {
  if (child > 0) return;
  if (!shared) {
    void* p =
        mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    shared = new (p) Shared;
  }
  shared->ready.store(0);
  pid_t pid = fork();
  if (pid == 0) scout_main();
  child = pid;  // -1: no scout; seeks run the chip from the start
}

const audio::SoundCard::State* scout_state(int64_t pass, int64_t& at) {
  if (!shared || pass < 0) return nullptr;
  int64_t i = std::min(pass / ScoutEvery - 1, shared->ready.load(std::memory_order_acquire) - 1);
  if (i < 0) return nullptr;
  at = (i + 1) * ScoutEvery;
  return &shared->states[i];
}

void scout_stop() {
  if (child <= 0) return;
  kill(child, SIGKILL);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  child = -1;
}

}  // namespace frontend
