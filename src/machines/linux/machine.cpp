// machine.cpp - the threads, the locks and the waits of the Linux
// program's machine, on the emulated PC of devices/pc.
//
// The interrupt flag is a mutex: the CPU thread holds it while its
// interrupts are disabled, and an interrupt holds it while its handler
// runs, so a handler never overlaps a disabled section or another handler,
// and every call into the emulated PC from an interrupt is serialised.  The
// keyboard buffer has a lock of its own (keys come from other threads);
// the break request is an atomic, set from signal handlers too.
#include "machines/linux/machine.h"

#include "machines/linux/program_image.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace machine {
namespace {

constexpr uint8_t EscapeKey = 27;  // what a key read gives once a break is requested
// The longest a waiting CPU sleeps before it looks at the break flag again:
// request_break cannot take a lock (it may run in a signal handler).
constexpr auto PollPeriod = std::chrono::milliseconds(20);

std::mutex cpu_flag;                   // held = interrupts disabled, or in a handler
thread_local bool holds_flag = false;  // this thread disabled interrupts
thread_local bool in_handler = false;  // this thread runs an interrupt handler

std::mutex key_lock;                       // the keyboard buffer of the emulated PC
std::condition_variable wakeup;            // a key, a break or an interrupt arrived
std::atomic<int> break_flag{0};            // 0, -1 for a plain break, or a signal number
uint64_t interrupts_seen_at_key_test = 0;  // CPU thread only

bool virtual_clock = false;
std::thread timer_thread;
std::atomic<bool> timer_thread_run{false};

// Runs a pending or new IRQ 0 with the flag held by this thread.
void interrupt_now() {
  in_handler = true;
  pc::raise_irq0();
  in_handler = false;
}

// Wakes a CPU waiting in a key test or a key wait.
void wake_cpu() {
  { std::lock_guard<std::mutex> g(key_lock); }
  wakeup.notify_all();
}

void timer_thread_main() {
  using clock = std::chrono::steady_clock;
  uint32_t divisor = pc::timer_divisor();
  auto period = std::chrono::duration<double>(divisor / pc::PitClockHz);
  auto start = clock::now();
  uint64_t n = 0;
  while (timer_thread_run.load()) {
    uint32_t now_divisor = pc::timer_divisor();
    if (now_divisor != divisor) {  // reprogrammed: count afresh from now
      divisor = now_divisor;
      period = std::chrono::duration<double>(divisor / pc::PitClockHz);
      start = clock::now();
      n = 0;
    }
    auto deadline = start + std::chrono::duration_cast<clock::duration>(period * double(n + 1));
    auto now = clock::now();
    if (now < deadline) {
      std::this_thread::sleep_until(std::min(deadline, now + std::chrono::milliseconds(5)));
      continue;  // re-check the divisor and the run flag
    }
    // A tick is due.  If the thread fell far behind (a stopped process, a
    // suspended laptop) it starts afresh instead of firing a burst.
    if (now - deadline > std::chrono::seconds(1)) {
      start = now;
      n = 0;
      continue;
    }
    ++n;
    raise_timer_interrupt();
  }
}

}  // namespace

void power_on() {
  stop_timer_thread();
  program_image_load();
  {
    std::lock_guard<std::mutex> g(key_lock);
    pc::reset();
  }
  interrupts_seen_at_key_test = 0;
  // Only a plain break is cleared, and by exchange: a signal that comes
  // meanwhile replaces it and is kept.
  int plain = -1;
  break_flag.compare_exchange_strong(plain, 0);
  virtual_clock = false;
}

void set_virtual_clock(bool on) { virtual_clock = on; }

void raise_timer_interrupt() {
  // On a thread that already holds the flag (inside a handler, or the CPU
  // with interrupts disabled) the request is latched; the handler's end or
  // interrupts_on delivers it.
  if (in_handler || holds_flag) {
    pc::raise_irq0();
    return;
  }
  {
    std::lock_guard<std::mutex> g(cpu_flag);
    interrupt_now();
  }
  wake_cpu();
}

void start_timer_thread() {
  if (timer_thread.joinable()) return;
  timer_thread_run = true;
  timer_thread = std::thread(timer_thread_main);
}

void stop_timer_thread() {
  if (!timer_thread.joinable()) return;
  timer_thread_run = false;
  timer_thread.join();
}

void press_key(uint8_t code) {
  {
    std::lock_guard<std::mutex> g(key_lock);
    pc::put_key(code);
  }
  wakeup.notify_all();
}

void press_extended_key(uint8_t scan_code) {
  {
    std::lock_guard<std::mutex> g(key_lock);
    if (pc::key_count() + 2 <= pc::KeyBufferSize) {  // both bytes or neither
      pc::put_key(0);
      pc::put_key(scan_code);
    }
  }
  wakeup.notify_all();
}

void request_break(int reason) {
  int expected = 0;
  int value = reason == 0 ? -1 : reason;
  // A signal after a plain break (Esc, --until, a closed window) still
  // counts: the run is being ended from outside, and says so.
  if (!break_flag.compare_exchange_strong(expected, value) && expected == -1 && reason != 0)
    break_flag.compare_exchange_strong(expected, value);
  // No lock here: this may run in a signal handler.  A CPU waiting for a key
  // polls the flag at least every PollPeriod.
  wakeup.notify_all();
}

bool break_requested() { return break_flag.load() != 0; }

int break_reason() {
  int r = break_flag.load();
  return r < 0 ? 0 : r;
}

}  // namespace machine

// ===========================================================================
// The core's side (machine.h): what depends on threads and waits
// ===========================================================================

using namespace machine;

void interrupts_off() {
  if (in_handler || holds_flag) return;
  cpu_flag.lock();
  holds_flag = true;
  pc::set_interrupt_flag(false);
}

void interrupts_on() {
  if (in_handler || !holds_flag) return;
  in_handler = true;             // a handler that runs now runs on this thread
  pc::set_interrupt_flag(true);  // what arrived while disabled is taken now
  in_handler = false;
  holds_flag = false;
  cpu_flag.unlock();
}

uint8_t dos_read_key() {
  for (;;) {
    {
      std::lock_guard<std::mutex> g(key_lock);
      if (pc::key_count() != 0) return pc::take_key();
    }
    if (break_flag.load()) return EscapeKey;
    pc::key_wait();
    if (virtual_clock) {
      pc::raise_event(pc::Event::NoKeyToRead);
      std::lock_guard<std::mutex> g(key_lock);
      if (pc::key_count() == 0) return EscapeKey;
      continue;
    }
    std::unique_lock<std::mutex> lk(key_lock);
    wakeup.wait_for(lk, PollPeriod, [] { return pc::key_count() != 0 || break_flag.load() != 0; });
  }
}

uint8_t dos_key_waiting() {
  pc::key_test();
  if (virtual_clock) {
    raise_timer_interrupt();
  } else {
    // Halt until something happens if nothing has since the last test: the
    // previous pass then caught up with every tick, and this one would only
    // find the same count again.
    std::unique_lock<std::mutex> lk(key_lock);
    wakeup.wait_for(lk, PollPeriod, [] {
      return pc::timer_interrupts() != interrupts_seen_at_key_test || pc::key_count() != 0 ||
             break_flag.load() != 0;
    });
  }
  interrupts_seen_at_key_test = pc::timer_interrupts();
  if (break_flag.load()) return 1;
  std::lock_guard<std::mutex> g(key_lock);
  return pc::key_count() == 0 ? 0 : 1;
}
