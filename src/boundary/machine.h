// machine.h - the boundary of the core: the PC as the show sees it.
//
// This is the whole interface between the core (shell, script, screen,
// effects, music, data) and the machine it runs on, in both directions.
// Every machine that runs the show implements the names below (the
// machines in src/machines/: the Linux program's emulated PC, the
// browser's, and real DOS).  They are only what a small MS-DOS program
// touches: the video memory at segment B800h, the I/O ports, the interrupt
// flag, interrupt vectors through DOS, the DOS console and the keyboard,
// and the BIOS video service.  Nothing here says how the machine is made.
// The core gives its machine one name back, program_entry: where the
// program starts, as DOS would start it.  Everything the program does
// reaches the machine through the names below (a choice of music, for
// one, shows as the sound card being set up through its ports), so a
// machine learns nothing from the core's globals.
//
// What a machine promises, beyond each declaration's own comment:
//   - the core runs on one flow of control; the only other one is the
//     handler that the core puts into interrupt vector 8, entered by the
//     machine with interrupts disabled and never nested;
//   - time passes only through that interrupt: a machine may run the core
//     in real time or in virtual time (one interrupt at each key test), and
//     the show is the same either way;
//   - nothing here fails: every call returns, and memory outside
//     video_memory is the core's own.
//
// The header is freestanding: <cstdint> only, no OS or library types.
#pragma once

#include <cstdint>

// The 16 KiB of adapter memory at segment B800h.  In text mode 3 it holds the
// colour text page from offset 0 (character, attribute; 160 bytes a row); in
// the CGA graphics modes 4 and 6 the two interleaved banks at 0000h and
// 2000h.  Only the core's main flow writes it.
constexpr uint32_t VideoMemorySize = 0x4000;
extern uint8_t video_memory[VideoMemorySize];

// I/O ports.  The emulated PC decodes 20h (interrupt controller command),
// 40h and 43h (interval timer channel 0), 388h and 389h (OPL2 address and
// data; a read of 388h is the status byte).  Writes elsewhere are ignored and
// reads elsewhere give FFh, as on an empty bus.
void port_out(uint16_t port, uint8_t value);
uint8_t port_in(uint16_t port);

// The processor's interrupt flag (CLI and STI).  While it is clear no
// hardware interrupt is taken; one that arrives meanwhile is taken when it is
// set again.  Clearing a clear flag, or setting a set one, changes nothing.
// Interrupt handlers run with the flag clear.
void interrupts_off();
void interrupts_on();

// An interrupt handler: entered by the hardware with interrupts disabled,
// returns as from an interrupt.
using InterruptHandler = void (*)();

// DOS int 21h, functions 35h (get vector) and 25h (set vector).
InterruptHandler dos_get_vector(uint8_t number);
void dos_set_vector(uint8_t number, InterruptHandler handler);

// Calls a handler as an interrupt is called (flags pushed, far call); used to
// pass a hardware interrupt on to the handler that owned the vector before.
void chain_interrupt(InterruptHandler handler);

// DOS console output: the bytes of a zero-terminated CP437 string, written in
// order to standard output.  The console honours CR, LF and the ANSI
// sequence ESC [2J (clear the page, cursor home) as an ANSI driver does.
void dos_print(const char* text);

// DOS int 21h function 07h: waits for a key and returns its code without
// echo.  An extended key returns 0 first and its scan code on the next call.
uint8_t dos_read_key();

// DOS int 21h function 0Bh: non-zero when a key is waiting.  A caller that
// finds nothing to do may be halted here until the next interrupt or key, as
// a HLT instruction would; the result is the same either way.
uint8_t dos_key_waiting();

// BIOS int 10h with AX and BX as given.  Understood: AH = 00h set mode (AL =
// 3, 4 or 6); AX = 1003h, BL = 0 (attribute bit 7 selects a bright background
// instead of blinking).
void bios_video(uint16_t ax, uint16_t bx);

// --- What the core gives the machine ------------------------------------

// Runs the whole program as DOS would start it: argc and argv as given to a
// C main (argv[0] the program's path; only the first byte of argv[1]
// counts).  Returns when the program has ended; the result carries no
// meaning.  Defined by the core (shell/entry.cpp).
int program_entry(int argc, const char* const* argv);
