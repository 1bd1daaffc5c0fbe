// pc.cpp - the emulated PC: adapter memory and BIOS video, interval timer,
// interrupt controller, interrupt flag and vectors, DOS console and keyboard,
// and the OPL2 port pair.
//
// The interrupt flag is a mutex: the CPU thread holds it while its interrupts
// are disabled, and an interrupt holds it while its handler runs, so a
// handler never overlaps a disabled section or another handler.  Everything
// else the handlers touch (ports, the BIOS data area) is therefore guarded by
// the same mutex; what frontends read from other threads (the keyboard
// buffer, the break request, the interrupt count) has locks or atomics of
// its own.
#include "machines/pc/pc.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "devices/timer/pit.h"
#include "machines/pc/console.h"

uint8_t video_memory[VideoMemorySize];

namespace pc {
namespace {

// --- The interrupt flag ---------------------------------------------------

std::mutex cpu_flag;                   // held = interrupts disabled or in a handler
thread_local bool holds_flag = false;  // this thread disabled interrupts
thread_local bool in_handler = false;  // this thread runs an interrupt handler

// --- Interrupt controller (IRQ 0 only) ------------------------------------

bool irq0_in_service = false;  // set on entry, cleared by end-of-interrupt
bool irq0_pending = false;     // raised while in service or while disabled
std::atomic<uint64_t> irq0_count{0};

// --- Interval timer, channel 0 --------------------------------------------

pit::Channel0 channel0;                                   // its ports, on the CPU thread
std::atomic<uint32_t> pit_divisor{pit::StandardDivisor};  // channel0.divisor, for the timer thread

// --- Vectors and the BIOS -------------------------------------------------

InterruptHandler vectors[256];
uint8_t bios_data_area[256];  // segment 0040h
uint8_t adapter_mode = video::ModeText;
bool adapter_bright_background = false;

// --- OPL2 -----------------------------------------------------------------

uint8_t opl_address = 0;
uint8_t opl_registers[256];
std::function<void(uint8_t, uint8_t)> opl_hook;

// --- Keyboard and break ---------------------------------------------------

std::mutex key_lock;
std::condition_variable wakeup;  // a key, a break or an interrupt arrived
std::deque<uint8_t> key_buffer;
std::atomic<int> break_flag{0};
uint64_t irq0_seen_at_key_test = 0;  // CPU thread only

// --- Clock ----------------------------------------------------------------

bool virtual_clock = false;
std::thread timer_thread;
std::atomic<bool> timer_thread_run{false};

// --- Frontend -------------------------------------------------------------

std::function<void(Event)> event_hook;
std::function<void()> interrupt_hook;
bool port_log_on = false;
std::vector<PortWrite> port_writes;

void notify(Event e) {
  if (event_hook) event_hook(e);
}

// The power-on handler of vector 8: what the BIOS does on each timer tick.
// It advances the time-of-day count at 0040:006Ch (wrapping to 0 after
// 1800B0h ticks, one day at 18.2 Hz, and flagging the midnight at 0040:0070h)
// and acknowledges the interrupt controller.
void bios_timer() {
  uint32_t count;
  std::memcpy(&count, bios_data_area + 0x6C, 4);
  if (++count >= 0x1800B0) {
    count = 0;
    bios_data_area[0x70] = 1;
  }
  std::memcpy(bios_data_area + 0x6C, &count, 4);
  port_out(0x20, 0x20);
}

// A mode set as the BIOS makes it: text mode fills the memory with blanks
// in light grey on black (0720h), the graphics modes with zero bytes, and
// attribute bit 7 means blink again.
void set_adapter_mode(uint8_t mode) {
  if (mode == video::ModeText) {
    for (uint32_t i = 0; i < VideoMemorySize; i += 2) {
      video_memory[i] = 0x20;
      video_memory[i + 1] = 0x07;
    }
  } else {
    std::memset(video_memory, 0, VideoMemorySize);
  }
  adapter_mode = mode;
  adapter_bright_background = false;
}

// Runs IRQ 0 handlers while one is pending and the controller is free.
// Called with cpu_flag held.
void deliver_pending() {
  while (irq0_pending && !irq0_in_service) {
    irq0_pending = false;
    irq0_in_service = true;
    irq0_count.fetch_add(1, std::memory_order_relaxed);
    if (interrupt_hook) interrupt_hook();
    bool was_in_handler = in_handler;
    in_handler = true;
    vectors[8]();
    in_handler = was_in_handler;
  }
  // Wake a CPU halted in a key test.
  { std::lock_guard<std::mutex> g(key_lock); }
  wakeup.notify_all();
}

void timer_thread_main() {
  using clock = std::chrono::steady_clock;
  uint32_t divisor = pit_divisor.load();
  auto period = std::chrono::duration<double>(divisor / PitClockHz);
  auto start = clock::now();
  uint64_t n = 0;
  while (timer_thread_run.load()) {
    uint32_t now_divisor = pit_divisor.load();
    if (now_divisor != divisor) {  // reprogrammed: count afresh from now
      divisor = now_divisor;
      period = std::chrono::duration<double>(divisor / PitClockHz);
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

// ===========================================================================
// Frontend side
// ===========================================================================

void set_event_hook(std::function<void(Event)> hook) { event_hook = std::move(hook); }
void set_timer_interrupt_hook(std::function<void()> hook) { interrupt_hook = std::move(hook); }

void power_on() {
  stop_timer_thread();
  set_adapter_mode(video::ModeText);
  console_reset();
  std::memset(bios_data_area, 0, sizeof bios_data_area);
  for (auto& v : vectors) v = nullptr;
  vectors[8] = bios_timer;
  channel0 = pit::Channel0{};
  pit_divisor = channel0.divisor;
  irq0_in_service = false;
  irq0_pending = false;
  irq0_count = 0;
  irq0_seen_at_key_test = 0;
  opl_address = 0;
  std::memset(opl_registers, 0, sizeof opl_registers);
  {
    std::lock_guard<std::mutex> g(key_lock);
    key_buffer.clear();
  }
  break_flag = 0;
  virtual_clock = false;
  port_writes.clear();
}

uint32_t timer_divisor() { return pit_divisor.load(); }
double timer_rate_hz() { return PitClockHz / pit_divisor.load(); }
uint64_t timer_interrupts() { return irq0_count.load(); }
void set_virtual_clock(bool on) { virtual_clock = on; }

void raise_timer_interrupt() {
  // On a thread that already holds the flag (inside a handler, or the CPU
  // with interrupts disabled) the request is latched; the handler's end or
  // interrupts_on delivers it.
  if (in_handler || holds_flag) {
    irq0_pending = true;
    return;
  }
  std::lock_guard<std::mutex> g(cpu_flag);
  irq0_pending = true;
  deliver_pending();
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
    key_buffer.push_back(code);
  }
  wakeup.notify_all();
}

void press_extended_key(uint8_t scan_code) {
  {
    std::lock_guard<std::mutex> g(key_lock);
    key_buffer.push_back(0);
    key_buffer.push_back(scan_code);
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
  // polls the flag at least every few milliseconds.
  wakeup.notify_all();
}

bool break_requested() { return break_flag.load() != 0; }

int break_reason() {
  int r = break_flag.load();
  return r < 0 ? 0 : r;
}

void copy_screen(video::Screen& out) {
  std::memcpy(out.memory, video_memory, VideoMemorySize);
  out.mode = adapter_mode;
  out.bright_background = adapter_bright_background;
  console_cursor(out.cursor_row, out.cursor_column);
}

uint8_t video_mode() { return adapter_mode; }

uint8_t opl_register(uint8_t index) { return opl_registers[index]; }
void set_opl_write_hook(std::function<void(uint8_t, uint8_t)> hook) { opl_hook = std::move(hook); }

void set_port_log(bool on) { port_log_on = on; }
const PortWrite* port_log(std::size_t& count) {
  count = port_writes.size();
  return port_writes.data();
}
void clear_port_log() { port_writes.clear(); }

uint32_t bios_tick_count() {
  uint32_t count;
  std::memcpy(&count, bios_data_area + 0x6C, 4);
  return count;
}

InterruptHandler bios_timer_handler() { return bios_timer; }

}  // namespace pc

// ===========================================================================
// Core side (machine.h)
// ===========================================================================

using namespace pc;

void port_out(uint16_t port, uint8_t value) {
  if (port_log_on) port_writes.push_back({port, value});
  switch (port) {
    case 0x20:  // 8259 command: 20h is the non-specific end of interrupt
      if (value == 0x20) irq0_in_service = false;
      break;
    case 0x40:  // 8253 channel 0 reload value
    case 0x43:  // 8253 control word
      if (pit::write(channel0, port, value)) pit_divisor = channel0.divisor;
      break;
    case 0x388: opl_address = value; break;
    case 0x389:
      opl_registers[opl_address] = value;
      if (opl_hook) opl_hook(opl_address, value);
      break;
    default: break;
  }
}

uint8_t port_in(uint16_t port) {
  switch (port) {
    case 0x388:  // OPL2 status: no timer has expired
      return 0x00;
    default: return 0xFF;
  }
}

void interrupts_off() {
  if (in_handler || holds_flag) return;
  cpu_flag.lock();
  holds_flag = true;
}

void interrupts_on() {
  if (in_handler || !holds_flag) return;
  deliver_pending();  // what arrived while disabled is taken now
  holds_flag = false;
  cpu_flag.unlock();
}

InterruptHandler dos_get_vector(uint8_t number) { return vectors[number]; }

void dos_set_vector(uint8_t number, InterruptHandler handler) {
  InterruptHandler before = vectors[number];
  vectors[number] = handler;
  if (number == 8 && before != handler) {
    if (before == bios_timer) notify(Event::TimerStarted);
    if (handler == bios_timer) notify(Event::TimerStopped);
  }
}

void chain_interrupt(InterruptHandler handler) {
  if (handler) handler();
}

void dos_print(const char* text) {
  while (*text) console_write(uint8_t(*text++));
  notify(Event::Settled);
}

uint8_t dos_read_key() {
  for (;;) {
    {
      std::unique_lock<std::mutex> lk(key_lock);
      if (!key_buffer.empty()) {
        uint8_t code = key_buffer.front();
        key_buffer.pop_front();
        return code;
      }
    }
    if (break_flag.load()) return 27;
    notify(Event::Settled);
    if (virtual_clock) {
      notify(Event::NoKeyToRead);
      std::lock_guard<std::mutex> g(key_lock);
      if (key_buffer.empty()) return 27;
      continue;
    }
    std::unique_lock<std::mutex> lk(key_lock);
    wakeup.wait_for(lk, std::chrono::milliseconds(20),
                    [] { return !key_buffer.empty() || break_flag.load() != 0; });
  }
}

uint8_t dos_key_waiting() {
  notify(Event::Settled);
  if (virtual_clock) {
    raise_timer_interrupt();
  } else {
    // Halt until something happens if nothing has since the last test: the
    // previous pass then caught up with every tick, and this one would only
    // find the same count again.
    std::unique_lock<std::mutex> lk(key_lock);
    wakeup.wait_for(lk, std::chrono::milliseconds(20), [] {
      return irq0_count.load() != irq0_seen_at_key_test || !key_buffer.empty() ||
             break_flag.load() != 0;
    });
  }
  irq0_seen_at_key_test = irq0_count.load();
  if (break_flag.load()) return 1;
  std::lock_guard<std::mutex> g(key_lock);
  return key_buffer.empty() ? 0 : 1;
}

void bios_video(uint16_t ax, uint16_t bx) {
  uint8_t ah = uint8_t(ax >> 8), al = uint8_t(ax);
  if (ah == 0x00 && (al == video::ModeText || al == video::ModeCga4 || al == video::ModeCga6)) {
    notify(Event::ModeSetComing);
    set_adapter_mode(al);
    console_home();
  } else if (ax == 0x1003) {
    adapter_bright_background = (bx & 0xFF) == 0;
  }
}
