// timing.cpp - the /T report of a live run: how the real timer kept time
// and what the show gave back.
//
// Two empty marker files let a watcher on the host time the tick rate
// against its own clock: LUMOT1.MRK appears at the first key test after
// the service's TimingMarkTicks / 10 th interrupt (one second in, after
// the rate change has surely taken effect) and LUMOT2.MRK at the first
// after TimingMarkTicks more; both are made right after the interrupt has
// woken the halted main loop.
//
// /C (with /T) tests the way out of a Ctrl-Break: at the second marker the
// program calls int 1Bh itself, as the BIOS keyboard handler does when
// Ctrl-Break is pressed (DOSBox's keyboard raises no int 1Bh to test with).
//
// LUMO.TIM, written after the show, one "name value" line each:
//   interrupts   timer interrupts the service took
//   bios_ticks   time-of-day counts (0040:006Ch) during the show: a
//                quarter of the interrupts when the chain keeps DOS's time
//   passes       key tests that found at least one new interrupt
//   late_passes  of those, the ones that found two or more: a pass that
//                took longer than a tick, so the next catches up two
//   most_ticks   the most interrupts one key test found
//   break        1 when Ctrl-C or Ctrl-Break was taken during the show
//   vectors      1 when vectors 8, 1Bh and 23h hold what they held before
//   timer_max    the largest count read back from timer channel 0 after
//                the show: near 65535 at the standard rate, at most 16384
//                while the show's rate were still set
//   main_stack, irq_stack   the most bytes of the two stacks ever used (the
//                deepest non-zero byte; .bss starts zeroed), of 2048 and
//                1024
#include "boundary/machine.h"
#include "machines/dos/dos.h"

namespace dos {

bool break_taken;
bool break_test;

namespace {

constexpr uint32_t FirstMark = TimingMarkTicks / 10;
constexpr uint16_t TimerReads = 20000;  // channel 0 reads after the show

uint32_t vector_before[3];
constexpr uint8_t Vectors[3] = {0x08, 0x1B, 0x23};
uint32_t bios_at_start, bios_at_stop, interrupts_at_start, interrupts_at_stop;
uint32_t passes, late_passes, most_ticks;
uint8_t marks_made;

void make_marker(const char* name) {
  uint16_t file = create_file(name);
  if (file) close_file(file);
}

void put_line(uint16_t file, const char* name, uint32_t value) {
  char line[48];
  uint16_t n = 0;
  while (*name) line[n++] = *name++;
  line[n++] = ' ';
  put_number(line, n, value);
  line[n++] = '\r';
  line[n++] = '\n';
  write_file(file, line, n);
}

// The largest value channel 0's counter shows over TimerReads latched
// reads (control word 00h latches it; low byte, then high byte).
uint32_t timer_count_max() {
  uint32_t most = 0;
  for (uint16_t i = 0; i < TimerReads; ++i) {
    interrupts_off();
    port_out(0x43, 0x00);
    uint32_t low = port_in(0x40);
    uint32_t count = low | uint32_t(port_in(0x40)) << 8;
    interrupts_on();
    if (count > most) most = count;
  }
  return most;
}

// Bytes of a zeroed stack of size bytes at base that have been written:
// stacks grow down, so from the lowest non-zero byte to the top.
uint32_t stack_used(const uint8_t* base, uint32_t size) {
  uint32_t i = 0;
  while (i < size && base[i] == 0) ++i;
  return size - i;
}

}  // namespace

void begin_timing() {
  for (uint8_t i = 0; i < 3; ++i) vector_before[i] = get_vector(Vectors[i]);
}

void timing_key_test(uint32_t interrupts, uint32_t seen_before) {
  uint32_t found = interrupts - seen_before;
  if (found >= 1) ++passes;
  if (found >= 2) ++late_passes;
  if (found > most_ticks) most_ticks = found;
  uint32_t since = interrupts - interrupts_at_start;
  if (marks_made == 0 && since >= FirstMark) {
    make_marker("LUMOT1.MRK");
    marks_made = 1;
  } else if (marks_made == 1 && since >= FirstMark + TimingMarkTicks) {
    make_marker("LUMOT2.MRK");
    marks_made = 2;
    if (break_test) asm volatile("int $0x1B" ::: "memory");
  }
}

void timing_timer_attached(bool attached) {
  if (attached) {
    bios_at_start = bios_ticks();
    interrupts_at_start = dos_interrupt_count;
  } else {
    bios_at_stop = bios_ticks();
    interrupts_at_stop = dos_interrupt_count;
  }
}

void end_timing() {
  bool same = true;
  for (uint8_t i = 0; i < 3; ++i) same = same && get_vector(Vectors[i]) == vector_before[i];
  uint16_t file = create_file("LUMO.TIM");
  if (!file) return;
  put_line(file, "interrupts", interrupts_at_stop - interrupts_at_start);
  put_line(file, "bios_ticks", bios_at_stop - bios_at_start);
  put_line(file, "passes", passes);
  put_line(file, "late_passes", late_passes);
  put_line(file, "most_ticks", most_ticks);
  put_line(file, "break", break_taken ? 1 : 0);
  put_line(file, "vectors", same ? 1 : 0);
  put_line(file, "timer_max", timer_count_max());
  put_line(file, "main_stack", stack_used(dos_main_stack, MainStackBytes));
  put_line(file, "irq_stack", stack_used(dos_irq_stack, IrqStackBytes));
  close_file(file);
}

}  // namespace dos
