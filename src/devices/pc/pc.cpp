// pc.cpp - the emulated PC's board: adapter memory and BIOS video, interval
// timer, interrupt controller, interrupt flag and vectors, the BIOS timer
// handler, keyboard buffer, the OPL2 port pair, and the show's passes.
#include "devices/pc/pc.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "devices/pc/console.h"
#include "devices/timer/pit.h"

uint8_t video_memory[VideoMemorySize];

namespace pc {
namespace {

constexpr uint8_t TimerVector = 8;          // IRQ 0
constexpr uint16_t PicCommand = 0x20;       // 8259 command port
constexpr uint8_t EndOfInterrupt = 0x20;    // its non-specific end of interrupt
constexpr uint16_t PitChannel0 = 0x40;      // 8253 channel 0 reload value
constexpr uint16_t PitControl = 0x43;       // 8253 control word
constexpr uint16_t OplAddress = 0x388;      // OPL2 address port; a read is the status
constexpr uint16_t OplData = 0x389;         // OPL2 data port
constexpr uint8_t OplStatusIdle = 0x00;     // no OPL2 timer has expired
constexpr uint8_t EmptyBus = 0xFF;          // what a read of an unused port gives
constexpr uint32_t TimeOfDay = 0x6C;        // 0040:006Ch, the BIOS tick count
constexpr uint32_t Midnight = 0x70;         // 0040:0070h, set when it wraps
constexpr uint32_t TicksPerDay = 0x1800B0;  // the count wraps to 0 here (24 h at 18.2 Hz)

// --- Interrupt controller (IRQ 0 only) and the interrupt flag --------------

bool irq0_in_service = false;  // from entry until the end-of-interrupt byte
bool irq0_pending = false;     // raised while in service, disabled or in a handler
bool interrupts_enabled = true;
bool handler_running = false;
std::atomic<uint64_t> irq0_count{0};

// --- Interval timer, channel 0 --------------------------------------------

pit::Channel0 channel0;
std::atomic<uint32_t> divisor{pit::StandardDivisor};  // channel0.divisor, for other threads

// --- Vectors, the BIOS and the adapter -------------------------------------

InterruptHandler vectors[256];
uint8_t bios_data_area[256];  // segment 0040h
uint8_t adapter_mode = video::ModeText;
bool adapter_bright_background = false;

// --- OPL2 ----------------------------------------------------------------------

uint8_t opl_address = 0;
uint8_t opl_registers[256];
uint64_t opl_write_count = 0;

// --- Keyboard ------------------------------------------------------------------

uint8_t keys[KeyBufferSize];
std::size_t key_head = 0;  // the oldest byte
std::size_t keys_held = 0;

// --- The show's passes -----------------------------------------------------------

bool running = false;              // vector 8 is off the BIOS handler
bool taken_over = false;           // ... or has been, since power-on
uint64_t interrupts_at_start = 0;  // irq0_count when it left
int64_t last_pass = -1;            // the last pass handed to the pass hook
int64_t first_handed = 0;          // passes before this one are not handed at all
video::Screen pass_screen;         // the picture handed with it
int64_t mode_set_pass = -1;        // the pass a mode set came in, while running
video::Screen before_mode_set;     // the screen that mode set found

// --- Hooks and the port log ----------------------------------------------------

std::function<void(Event)> event_hook;
std::function<void(int64_t, const video::Screen&)> pass_hook;
std::function<void(uint8_t, uint8_t)> opl_hook;
std::function<void(uint32_t)> tick_hook;
bool port_log_on = false;
std::vector<PortWrite> port_writes;

void notify(Event e) {
  if (event_hook) event_hook(e);
}

// Hands pass n's picture to the pass hook, unless it has had that pass.
void pass_ended(int64_t n, const video::Screen& screen) {
  if (n <= last_pass) return;
  last_pass = n;
  if (pass_hook) pass_hook(n, screen);
}

// The power-on handler of vector 8: what the BIOS does on each timer tick.
// It advances the time-of-day count at 0040:006Ch (wrapping to 0 after a
// day's ticks and flagging the midnight at 0040:0070h) and acknowledges the
// interrupt controller.
void bios_timer() {
  uint32_t count;
  std::memcpy(&count, bios_data_area + TimeOfDay, 4);
  if (++count >= TicksPerDay) {
    count = 0;
    bios_data_area[Midnight] = 1;
  }
  std::memcpy(bios_data_area + TimeOfDay, &count, 4);
  port_out(PicCommand, EndOfInterrupt);
}

// A mode set as the BIOS makes it: text mode fills the memory with blanks
// in light grey on black (0720h), the graphics modes with zero bytes, and
// attribute bit 7 means blink again.
void set_adapter_mode(uint8_t mode) {
  for (uint32_t i = 0; i < VideoMemorySize; i += 2) {
    video_memory[i] = mode == video::ModeText ? 0x20 : 0x00;
    video_memory[i + 1] = mode == video::ModeText ? 0x07 : 0x00;
  }
  adapter_mode = mode;
  adapter_bright_background = false;
}

// Runs the IRQ 0 handler while one is pending, the controller is free,
// interrupts are enabled and no handler runs.  The tick hook first ends the
// sound card's period, so the handler's writes land on their tick's sample.
void deliver_pending() {
  while (irq0_pending && !irq0_in_service && interrupts_enabled && !handler_running) {
    irq0_pending = false;
    irq0_in_service = true;
    irq0_count.fetch_add(1, std::memory_order_relaxed);
    if (tick_hook) tick_hook(channel0.divisor);
    handler_running = true;
    interrupts_enabled = false;
    vectors[TimerVector]();
    interrupts_enabled = true;  // the return from the interrupt
    handler_running = false;
  }
}

}  // namespace

// ===========================================================================
// The machines' and the program's side
// ===========================================================================

void set_event_hook(std::function<void(Event)> hook) { event_hook = std::move(hook); }
void set_pass_hook(std::function<void(int64_t, const video::Screen&)> hook) {
  pass_hook = std::move(hook);
}
void set_opl_write_hook(std::function<void(uint8_t, uint8_t)> hook) { opl_hook = std::move(hook); }
void set_tick_hook(std::function<void(uint32_t)> hook) { tick_hook = std::move(hook); }

void reset() {
  set_adapter_mode(video::ModeText);
  console_reset();
  std::memset(bios_data_area, 0, sizeof bios_data_area);
  for (auto& v : vectors) v = nullptr;
  vectors[TimerVector] = bios_timer;
  channel0 = pit::Channel0{};
  divisor = channel0.divisor;
  irq0_in_service = irq0_pending = false;
  interrupts_enabled = true;
  handler_running = false;
  irq0_count = 0;
  opl_address = 0;
  std::memset(opl_registers, 0, sizeof opl_registers);
  opl_write_count = 0;
  key_head = keys_held = 0;
  running = taken_over = false;
  interrupts_at_start = 0;
  last_pass = mode_set_pass = -1;
  first_handed = 0;
  port_log_on = false;
  port_writes.clear();
}

void raise_irq0() {
  irq0_pending = true;
  deliver_pending();
}

void set_interrupt_flag(bool enabled) {
  if (handler_running) return;  // a handler runs with the flag clear, as it found it
  interrupts_enabled = enabled;
  if (enabled) deliver_pending();  // what arrived while disabled is taken now
}

bool interrupt_flag() { return interrupts_enabled; }
bool in_handler() { return handler_running; }

void key_test() {
  notify(Event::Settled);
  if (!running) return;
  if (current_pass() < first_handed) return;  // not even copied: a machine catching up
  copy_screen(pass_screen);
  pass_ended(current_pass(), pass_screen);
}

void hand_passes_from(int64_t pass) { first_handed = pass; }

void key_wait() { notify(Event::Settled); }
void raise_event(Event e) { notify(e); }

bool put_key(uint8_t code) {
  if (keys_held == KeyBufferSize) return false;
  keys[(key_head + keys_held) % KeyBufferSize] = code;
  ++keys_held;
  return true;
}

std::size_t key_count() { return keys_held; }

uint8_t take_key() {
  uint8_t code = keys[key_head];
  key_head = (key_head + 1) % KeyBufferSize;
  --keys_held;
  return code;
}

uint32_t timer_divisor() { return divisor.load(std::memory_order_relaxed); }
double timer_rate_hz() { return PitClockHz / timer_divisor(); }
uint64_t timer_interrupts() { return irq0_count.load(std::memory_order_relaxed); }
bool timer_running() { return running; }
bool timer_taken_over() { return taken_over; }
int64_t current_pass() { return int64_t(timer_interrupts() - interrupts_at_start); }

void copy_screen(video::Screen& out) {
  std::memcpy(out.memory, video_memory, VideoMemorySize);
  out.mode = adapter_mode;
  out.bright_background = adapter_bright_background;
  console_cursor(out.cursor_row, out.cursor_column);
}

uint8_t video_mode() { return adapter_mode; }

uint8_t opl_register(uint8_t index) { return opl_registers[index]; }
uint64_t opl_writes() { return opl_write_count; }

void set_port_log(bool on) { port_log_on = on; }
const PortWrite* port_log(std::size_t& count) {
  count = port_writes.size();
  return port_writes.data();
}
void clear_port_log() { port_writes.clear(); }

uint32_t bios_tick_count() {
  uint32_t count;
  std::memcpy(&count, bios_data_area + TimeOfDay, 4);
  return count;
}

InterruptHandler bios_timer_handler() { return bios_timer; }

}  // namespace pc

// ===========================================================================
// The core's side (machine.h)
// ===========================================================================

using namespace pc;

void port_out(uint16_t port, uint8_t value) {
  if (port_log_on) port_writes.push_back({port, value});
  switch (port) {
    case PicCommand:
      if (value == EndOfInterrupt) irq0_in_service = false;
      break;
    case PitChannel0:
    case PitControl:
      if (pit::write(channel0, port, value)) divisor = channel0.divisor;
      break;
    case OplAddress: opl_address = value; break;
    case OplData:
      opl_registers[opl_address] = value;
      ++opl_write_count;
      if (opl_hook) opl_hook(opl_address, value);
      break;
    default: break;
  }
}

uint8_t port_in(uint16_t port) { return port == OplAddress ? OplStatusIdle : EmptyBus; }

InterruptHandler dos_get_vector(uint8_t number) { return vectors[number]; }

// Setting vector 8 away from the BIOS handler starts the show's passes
// (pass 0 is the screen then); setting it back ends them, and the last
// pass, which ended with the shutdown's mode set rather than a key test,
// gets the screen that mode set found.
void dos_set_vector(uint8_t number, InterruptHandler handler) {
  InterruptHandler before = vectors[number];
  vectors[number] = handler;
  if (number != TimerVector || before == handler) return;
  if (before == bios_timer) {
    running = taken_over = true;
    interrupts_at_start = timer_interrupts();
    last_pass = mode_set_pass = -1;
    notify(Event::TimerStarted);
    copy_screen(pass_screen);
    pass_ended(StartPass, pass_screen);
  } else if (handler == bios_timer) {
    if (running && mode_set_pass == current_pass()) pass_ended(mode_set_pass, before_mode_set);
    running = false;
    notify(Event::TimerStopped);
  }
}

void chain_interrupt(InterruptHandler handler) {
  if (handler) handler();
}

void dos_print(const char* text) {
  while (*text) console_write(uint8_t(*text++));
  notify(Event::Settled);
}

void bios_video(uint16_t ax, uint16_t bx) {
  uint8_t ah = uint8_t(ax >> 8), al = uint8_t(ax);
  if (ah == 0x00 && (al == video::ModeText || al == video::ModeCga4 || al == video::ModeCga6)) {
    notify(Event::ModeSetComing);
    if (running) {
      copy_screen(before_mode_set);
      mode_set_pass = current_pass();
    }
    set_adapter_mode(al);
    console_home();
  } else if (ax == 0x1003) {
    adapter_bright_background = (bx & 0xFF) == 0;
  }
}
