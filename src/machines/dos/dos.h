// dos.h - what the files of the DOS machine share: the way the program
// runs, the variables of the start-up code, and the few DOS and BIOS calls
// they make.
//
// The machine runs the show in one of three ways, chosen by a switch on the
// command line (main.cpp):
//   Live    - real time: the timer really sped up, its interrupt really
//             taken over and chained, the keyboard read; the default.
//   Record  - /R: virtual time, as the host's --headless: the hardware
//             timer is left alone and every key test of the main loop
//             raises one simulated timer interrupt, so every pass
//             processes exactly one tick; each delivered frame's 16 KB of
//             B800h and every OPL2 write with its tick go to LUMO.REC.
//   Bench   - /B: virtual time as /R, writing nothing but the time the
//             passes took (LUMO.BEN).
//   Hold    - /Hf,g,...: virtual time as /R, writing nothing, and at the
//             picture of each frame listed (up to HoldFrames) the show
//             stops with that picture on the adapter, writes the marker
//             LUMOHn.MRK (n = 1 for the first listed) and waits for a key:
//             the screen as the adapter shows a known frame, for the tests
//             to look at.
// /T adds to a live run a report of its timing (LUMO.TIM) and marker
// files at the start of the show and after TimingMarkTicks ticks; /C with
// it calls the Ctrl-Break interrupt at the second marker.
//
// Built with g++ -m16 for real mode; the C++ here sees one flat 64 KB data
// segment (DS = ES = SS) and reaches other segments only through the
// routines of start.S and the inline assembly of these files.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dos {

enum class Run : uint8_t { Live, Record, Bench, Hold };
extern Run run;
// /H: the frames to hold at, in order; hold_count of them.
constexpr uint8_t HoldFrames = 4;
extern uint16_t hold_frames[HoldFrames];
extern uint8_t hold_count;
// /T: write LUMO.TIM and the marker files of a live run.
extern bool timing;
// /C: a simulated Ctrl-Break at the second marker (timing.cpp).
extern bool break_test;
// A Ctrl-C or Ctrl-Break was taken while the timer was the show's.
extern bool break_taken;

// True in the two virtual-time ways.
inline bool virtual_time() { return run != Run::Live; }

// --- DOS calls (int 21h) ----------------------------------------------------

// Function 3Ch: creates (or truncates) the file; its handle, or 0 when it
// could not be created.
uint16_t create_file(const char* name);
// Function 40h: writes count bytes at segment:offset.  False when DOS wrote
// fewer (a full disk).
bool write_far(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count);
// The same from the data segment.
bool write_file(uint16_t handle, const void* bytes, uint16_t count);
// Function 3Eh.
void close_file(uint16_t handle);
// Function 40h on handle 1 (standard output).
void write_stdout(const char* bytes, uint16_t count);
// Appends the decimal digits of value to text at n and advances n (for the
// report files; at most 10 digits).
void put_number(char* text, uint16_t& n, uint32_t value);

// --- BIOS data area (segment 0040h) ----------------------------------------

// The time-of-day count at 0040:006Ch, 18.2065 counts a second.
uint32_t bios_ticks();
// The current video mode at 0040:0049h.
uint8_t bios_video_mode();

// --- Vectors -----------------------------------------------------------------

// A far address as segment << 16 | offset.
uint32_t get_vector(uint8_t number);
void set_vector(uint8_t number, uint32_t far_address);

// --- The adapter ---------------------------------------------------------------

// Brings B800h up to date with video_memory (only what changed), over the
// bytes the current mode shows.
void present_screen();

// Called once before the program: the copy of video memory takes what the
// adapter shows, and the mode it is in.
void begin_machine();

// --- Virtual time (record.cpp) -----------------------------------------------

// Opens LUMO.REC (Record); false with a message printed when it cannot.
bool begin_virtual_run();
// Called at each key test: ends the pass that has just run and raises the
// next simulated timer interrupt, once the service is attached.
void virtual_key_test();
// The timer ports 20h, 40h and 43h, which the virtual clock keeps to itself.
void virtual_timer_port(uint16_t port, uint8_t value);
// An OPL2 register write, recorded with its tick.
void virtual_opl_write(uint8_t reg, uint8_t value);
// Right before a BIOS mode set: the picture the last pass left, in case the
// show's last pass ends here (the shutdown's mode set) and not at a key test.
void virtual_mode_set_coming();
// Vector 8 given to the service (true) or given back (false).
void virtual_timer_attached(bool attached);
// Ends LUMO.REC or writes LUMO.BEN.
void end_virtual_run();

// --- Live timing (timing.cpp) ------------------------------------------------

// At start-up: the vectors as found, the marker of the start.
void begin_timing();
// At each live key test, with the interrupts counted so far and those the
// last key test had seen.
void timing_key_test(uint32_t interrupts, uint32_t seen_before);
// Vector 8 given to the service (true) or given back (false).
void timing_timer_attached(bool attached);
// After the show: the checks of what was given back, and LUMO.TIM.
void end_timing();

// The interrupt count at which the live run's second marker is written:
// 728 ticks, ten seconds at 72.826 Hz.
constexpr uint32_t TimingMarkTicks = 728;

}  // namespace dos

// Defined by start.S, in the data segment.
// The sizes of the two stacks (start.S's MainStackSize and IrqStackSize).
constexpr uint32_t MainStackBytes = 2048;
constexpr uint32_t IrqStackBytes = 1024;

extern "C" {
extern uint8_t dos_main_stack[MainStackBytes];
extern uint8_t dos_irq_stack[IrqStackBytes];
extern uint8_t dos_command_tail[128];
extern void (*dos_service)();
extern volatile uint32_t dos_interrupt_count;
extern volatile uint8_t dos_break_flag;
extern uint16_t dos_psp_segment;
extern uint16_t dos_data_segment;
extern uint16_t dos_shadow_segment;
void dos_timer_entry();
void dos_break_entry();
// Arguments on the stack whatever -mregparm the C++ is built with.
__attribute__((regparm(0))) void dos_present(uint32_t dwords);
__attribute__((regparm(0))) void dos_copy_page(uint32_t dwords);
__attribute__((regparm(0))) void dos_reload(uint32_t dwords);
int dos_start();
}
