// machine.cpp - boundary/machine.h on real DOS: port instructions, CLI and
// STI, the vectors through int 21h 35h/25h, the far chain, the DOS console
// and keyboard (int 21h 40h, 07h, 0Bh), the BIOS video service (int 10h;
// on a CGA bright backgrounds through its mode control register), the
// cursor hidden while the show runs,
// and the video memory as a copy inside the program that the key tests
// bring onto the adapter at B800h.
//
// Why a copy: the core addresses video memory as an ordinary array, and
// -m16 code has only near pointers into its data segment.  The copy is
// written to B800h at every point where the core hands control to the
// machine after drawing (key tests, key reads, console output, mode sets).
// In text mode the 4000 bytes of the page shown are written whole; in the
// graphics modes only the 4-byte words of the 16 KB that differ from the
// shadow page (the last bytes written there).
#include "boundary/machine.h"

#include "machines/dos/dos.h"

alignas(16) uint8_t video_memory[VideoMemorySize];

namespace dos {

Run run = Run::Live;
bool timing = false;

namespace {

constexpr uint8_t TimerVector = 8;
constexpr uint8_t BreakKeyVector = 0x1B;  // BIOS: Ctrl-Break
constexpr uint8_t DosBreakVector = 0x23;  // DOS: Ctrl-C
constexpr uint8_t EscapeKey = 27;
constexpr uint8_t ControlC = 3;
constexpr uint16_t OplAddressPort = 0x388;
constexpr uint16_t OplDataPort = 0x389;
constexpr uint8_t TextMode = 3;            // the only text mode the show sets
constexpr uint32_t TextPageDwords = 1000;  // 80 x 25 cells x 2 bytes / 4
constexpr uint32_t WholeDwords = VideoMemorySize / 4;

uint8_t current_mode = TextMode;
uint8_t opl_address;
bool ega_or_better;   // an EGA or VGA BIOS: int 10h 1003h gives bright backgrounds
uint16_t dos_cursor;  // the cursor's shape as DOS had it (start line << 8 | end line)
bool cursor_hidden;   // the show runs: the cursor stays hidden

uint32_t saved_break_key, saved_dos_break;  // the vectors the show displaced
uint32_t seen_interrupts;                   // dos_interrupt_count at the last key test
bool breaks_hooked;                         // the show's timer runs, breaks are Esc

// 4-byte words of the adapter the current mode shows.
uint32_t shown_dwords() { return current_mode <= TextMode ? TextPageDwords : WholeDwords; }

// The 32 bits of a code pointer: a near offset for the program's own
// functions, segment << 16 | offset for one found in a vector.
uint32_t code_address(void (*code)()) { return uint32_t(reinterpret_cast<uintptr_t>(code)); }

bool is_program_function(InterruptHandler handler) {
  // A handler of this program is a near offset in the code segment; one
  // found in a vector is a far address, segment in the high word.  DOS
  // and the BIOS keep their handlers above segment 0.
  return (code_address(handler) >> 16) == 0;
}

// A function of this program as a far address for a vector.
uint32_t program_far(void (*code)()) {
  return uint32_t(dos_psp_segment) << 16 | code_address(code);
}

// Takes Ctrl-Break and Ctrl-C while the timer is the show's, so that DOS
// never ends the program with vector 8 hooked; see dos_break_entry.
void hook_breaks() {
  dos_break_flag = 0;
  saved_break_key = get_vector(BreakKeyVector);
  saved_dos_break = get_vector(DosBreakVector);
  set_vector(BreakKeyVector, program_far(dos_break_entry));
  set_vector(DosBreakVector, program_far(dos_break_entry));
  breaks_hooked = true;
}

void unhook_breaks() {
  if (dos_break_flag) break_taken = true;
  breaks_hooked = false;
  set_vector(BreakKeyVector, saved_break_key);
  set_vector(DosBreakVector, saved_dos_break);
  dos_break_flag = 0;
}

// Int 21h 0Bh: FFh when a key is waiting.  DOS checks for ^C here.
uint8_t dos_key_check() {
  uint16_t ax = 0x0B00;
  asm volatile("int $0x21" : "+a"(ax) : : "cc", "memory");
  return uint8_t(ax) != 0;
}

// Halts until the next interrupt unless one has come since the last key
// test.  STI; HLT takes no interrupt between the two instructions, so one
// that arrives after the test wakes the HLT instead of being missed.
void wait_for_interrupt() {
  asm volatile("cli" ::: "memory");
  if (dos_interrupt_count == seen_interrupts)
    asm volatile("sti\n\thlt" ::: "memory");
  else
    asm volatile("sti" ::: "memory");
}

// Int 10h with AX, BX and CX as given; CX as the BIOS returns it.  (BP,
// SI and DI kept: some BIOSes change them.)
uint16_t video_service(uint16_t ax, uint16_t bx, uint16_t cx) {
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               : "+a"(ax), "+b"(bx), "+c"(cx)
               :
               : "edx", "esi", "edi", "cc", "memory");
  return cx;
}

// An EGA or a VGA answers where a CGA's BIOS does not: a VGA's function
// 1Ah gives AL = 1Ah, an EGA's function 12h BL = 10h changes BL.
bool find_ega_or_better() {
  uint16_t ax = 0x1A00, bx = 0;
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               : "+a"(ax), "+b"(bx)
               :
               : "ecx", "edx", "esi", "edi", "cc", "memory");
  if (uint8_t(ax) == 0x1A) return true;
  ax = 0x1200;
  bx = 0x0010;
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               : "+a"(ax), "+b"(bx)
               :
               : "ecx", "edx", "esi", "edi", "cc", "memory");
  return uint8_t(bx) != 0x10;
}

// The cursor: function 01h sets its shape, CH bit 5 hides it (on a CGA's
// 6845, bits 5 and 6 of the cursor start register are its blink mode, 01
// no cursor; an EGA or VGA takes bit 5 as cursor off); function 03h reads
// the shape back.
constexpr uint16_t NoCursor = 0x2000;
void set_cursor_shape(uint16_t shape) { video_service(0x0100, 0, shape); }
uint16_t cursor_shape() { return video_service(0x0300, 0, 0); }

// Bright backgrounds on a CGA: bit 5 of its mode control register at 3D8h
// turns blinking on, and with it off attribute bit 7 selects a bright
// background.  The BIOS keeps the register's value at 0040:0065 (it cannot
// be read back), so the value is taken from there and put back there.
constexpr uint16_t CgaModeControl = 0x3D8;
constexpr uint8_t CgaBlink = 0x20;
void cga_bright_backgrounds() {
  uint8_t value;
  asm volatile(
      "pushw %%es\n\t"
      "pushw $0x40\n\t"
      "popw %%es\n\t"
      "movb %%es:0x65, %0\n\t"
      "andb %1, %0\n\t"
      "movb %0, %%es:0x65\n\t"
      "popw %%es"
      : "=&q"(value)
      : "i"(uint8_t(~CgaBlink))
      : "memory");
  asm volatile("outb %b0, %w1" : : "a"(value), "d"(CgaModeControl) : "memory");
}

// The show's cursor: hidden while its timer runs (the BIOS shows it again
// at every mode set), DOS's own shape given back when the timer is.
void show_begins() {
  cursor_hidden = true;
  set_cursor_shape(NoCursor);
}
void show_ends() {
  cursor_hidden = false;
  set_cursor_shape(dos_cursor);
}

}  // namespace

// The text page is written whole (dos_copy_page); the graphics modes'
// 16 KB, which the show changes little from pass to pass, only where they
// differ from the shadow page.  The shadow page is not kept in text mode:
// every mode set reloads it.
void present_screen() {
  if (current_mode <= TextMode)
    dos_copy_page(TextPageDwords);
  else
    dos_present(WholeDwords);
}

uint16_t create_file(const char* name) {
  uint16_t ax = 0x3C00, cx = 0;
  uint8_t failed;
  asm volatile("int $0x21\n\tsetc %1"
               : "+a"(ax), "=qm"(failed)
               : "c"(cx), "d"(name)
               : "cc", "memory");
  return failed ? 0 : ax;
}

bool write_far(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count) {
  uint16_t ax = 0x4000;
  uint8_t failed;
  asm volatile(
      "pushw %%ds\n\t"
      "movw %w4, %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds\n\t"
      "setc %1"
      : "+a"(ax), "=qm"(failed)
      : "b"(handle), "c"(count), "r"(segment), "d"(offset)
      : "cc", "memory");
  return !failed && ax == count;
}

bool write_file(uint16_t handle, const void* bytes, uint16_t count) {
  return write_far(handle, dos_data_segment, uint16_t(reinterpret_cast<uintptr_t>(bytes)), count);
}

void close_file(uint16_t handle) {
  uint16_t ax = 0x3E00;
  asm volatile("int $0x21" : "+a"(ax) : "b"(handle) : "cc", "memory");
}

void write_stdout(const char* bytes, uint16_t count) { write_file(1, bytes, count); }

void put_number(char* text, uint16_t& n, uint32_t value) {
  char digits[10];
  uint8_t count = 0;
  do {
    digits[count++] = char('0' + value % 10);
    value /= 10;
  } while (value);
  while (count) text[n++] = digits[--count];
}

uint32_t bios_ticks() {
  uint32_t ticks;
  asm volatile(
      "pushw %%es\n\t"
      "pushw $0x40\n\t"
      "popw %%es\n\t"
      "movl %%es:0x6C, %0\n\t"
      "popw %%es"
      : "=r"(ticks)
      :
      : "memory");
  return ticks;
}

uint8_t bios_video_mode() {
  uint8_t mode;
  asm volatile(
      "pushw %%es\n\t"
      "pushw $0x40\n\t"
      "popw %%es\n\t"
      "movb %%es:0x49, %0\n\t"
      "popw %%es"
      : "=q"(mode)
      :
      : "memory");
  return mode;
}

uint32_t get_vector(uint8_t number) {
  uint16_t ax = uint16_t(0x3500 | number), segment, offset;
  asm volatile(
      "pushw %%es\n\t"
      "int $0x21\n\t"
      "movw %%es, %1\n\t"
      "popw %%es"
      : "+a"(ax), "=r"(segment), "=b"(offset)
      :
      : "cc", "memory");
  return uint32_t(segment) << 16 | offset;
}

void set_vector(uint8_t number, uint32_t far_address) {
  uint16_t ax = uint16_t(0x2500 | number);
  uint16_t segment = uint16_t(far_address >> 16), offset = uint16_t(far_address);
  asm volatile(
      "pushw %%ds\n\t"
      "movw %w1, %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      : "+a"(ax)
      : "r"(segment), "d"(offset)
      : "cc", "memory");
}

void begin_machine() {
  current_mode = bios_video_mode();
  ega_or_better = find_ega_or_better();
  dos_cursor = cursor_shape();
  dos_reload(WholeDwords);
}

}  // namespace dos

using namespace dos;

// ===========================================================================
// machine.h
// ===========================================================================

void port_out(uint16_t port, uint8_t value) {
  if (virtual_time()) {
    if (port == 0x20 || port == 0x40 || port == 0x43) {
      virtual_timer_port(port, value);
      return;
    }
    if (port == OplAddressPort) opl_address = value;
    if (port == OplDataPort) virtual_opl_write(opl_address, value);
  }
  asm volatile("outb %b0, %w1" : : "a"(value), "d"(port) : "memory");
}

uint8_t port_in(uint16_t port) {
  uint8_t value;
  asm volatile("inb %w1, %b0" : "=a"(value) : "d"(port) : "memory");
  return value;
}

void interrupts_off() { asm volatile("cli" ::: "memory"); }
void interrupts_on() { asm volatile("sti" ::: "memory"); }

InterruptHandler dos_get_vector(uint8_t number) {
  return reinterpret_cast<InterruptHandler>(uintptr_t(get_vector(number)));
}

// A far address (as dos_get_vector gave it) goes into the vector as it is.
// A function of this program can only be the timer service, and vector 8
// then gets the entry of start.S, which calls it the way an interrupt
// must be served.  Under virtual time the hardware's vector 8 is left
// alone and the simulated interrupts call the entry instead.
void dos_set_vector(uint8_t number, InterruptHandler handler) {
  bool program = is_program_function(handler);
  if (program && number != TimerVector) return;  // only the timer service is ours
  if (number == TimerVector) {
    if (program) {
      dos_service = handler;
      hook_breaks();
      show_begins();
    }
    if (virtual_time()) {
      virtual_timer_attached(program);
    } else {
      set_vector(number, program ? program_far(dos_timer_entry) : code_address(handler));
      if (timing) timing_timer_attached(program);
    }
    if (!program) {
      unhook_breaks();
      show_ends();
    }
    return;
  }
  set_vector(number, code_address(handler));
}

// Flags pushed, then a far call: the handler returns with IRET.  Under
// virtual time the BIOS handler is not called: no hardware interrupt is in
// service, and the time of day is the hardware timer's own.
//
// The far address is a static, not a local: a local would be addressed
// from %esp, which the PUSHF has just moved.  The service never nests, so
// one suffices.
void chain_interrupt(InterruptHandler handler) {
  if (virtual_time() || is_program_function(handler)) return;
  static uint32_t far_address;
  far_address = code_address(handler);
  asm volatile("pushfw\n\tlcallw *%0" : : "m"(far_address) : "memory", "cc");
}

void dos_print(const char* text) {
  uint16_t n = 0;
  while (text[n]) ++n;
  present_screen();
  write_stdout(text, n);
  dos_reload(shown_dwords());
}

// A break taken while the show runs reads as Esc, and so does the byte 03h
// (Ctrl-C) then: MS-DOS raises int 23h for it when function 0Bh finds it
// waiting, but a DOS that passes it on as a key (DOSBox's does) gives the
// byte itself.  Under virtual time a read with no key waiting gives Esc
// too: nobody is there to press one.
uint8_t dos_read_key() {
  present_screen();
  for (;;) {
    if (dos_break_flag) return EscapeKey;
    if (dos_key_check()) break;
    if (dos_break_flag) return EscapeKey;
    if (virtual_time()) return EscapeKey;
    wait_for_interrupt();
    seen_interrupts = dos_interrupt_count;
  }
  uint16_t ax = 0x0700;
  asm volatile("int $0x21" : "+a"(ax) : : "cc", "memory");
  if (uint8_t(ax) == ControlC && breaks_hooked) {
    dos_break_flag = 1;
    return EscapeKey;
  }
  return uint8_t(ax);
}

// The end of a drawing pass: the picture goes onto the adapter, then, in
// real time, the CPU halts until the next interrupt when none has come
// since the last test (the pass before caught up with every tick).
uint8_t dos_key_waiting() {
  present_screen();
  if (virtual_time()) {
    virtual_key_test();
  } else {
    uint32_t before = seen_interrupts;
    wait_for_interrupt();
    seen_interrupts = dos_interrupt_count;
    if (timing) timing_key_test(seen_interrupts, before);
  }
  uint8_t waiting = dos_key_check();
  return dos_break_flag ? 1 : waiting;
}

// Mode sets reload the copy from what the BIOS left in the adapter's
// memory (the whole 16 KB), so copy and screen agree again, and hide the
// cursor again while the show runs.  Bright backgrounds (AX = 1003h, BL =
// 0) are the BIOS's on an EGA or VGA; a CGA's BIOS knows no such function,
// and its mode control register is set instead.
void bios_video(uint16_t ax, uint16_t bx) {
  bool mode_set = (ax >> 8) == 0;
  present_screen();
  if (mode_set && virtual_time()) virtual_mode_set_coming();
  asm volatile("pushal\n\tint $0x10\n\tpopal" : : "a"(ax), "b"(bx) : "cc", "memory");
  if (ax == 0x1003 && uint8_t(bx) == 0 && !ega_or_better) cga_bright_backgrounds();
  if (mode_set) {
    current_mode = uint8_t(ax & 0x7F);
    if (cursor_hidden) set_cursor_shape(NoCursor);
    dos_reload(WholeDwords);
  }
}
