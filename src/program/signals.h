// signals.h - the ways out that signals take.
//
//   catch_signals()      at the start of main, before anything is written.
//
// Every signal whose default action would end the process (HUP, INT, QUIT,
// PIPE, ALRM, TERM, USR1, USR2, VTALRM, PROF, XCPU, XFSZ, POLL, PWR,
// STKFLT and the real-time signals) ends the show through its own way out
// instead: machine::request_break(n), after which the program's outputs are
// dropped and the exit status is 128 + n.  A signal that was ignored when
// the program started (nohup's HUP, say) stays ignored.  The handlers are
// installed without SA_RESTART, so a blocking call in the thread that takes
// the signal returns with EINTR and its caller can look at the break.
//
// The crash signals (SEGV, BUS, ILL, FPE, ABRT, SYS, TRAP) cannot go the
// show's way, since the program is no longer sound: their handler puts the
// terminal back (the restore armed below), removes every pending output
// temporary, and then ends the process with the same signal, so that the
// parent sees what happened (and a core is dumped where that is set up).
//
//   set_ending_signal_hook(hook)
//   pass_over_own_broken_pipes(on)
//
// The hook (async-signal-safe, or null) runs in the handler of every ending
// signal after the break request: a process with children that could hold
// it in a write (the video's encoder) ends them there.  While
// pass_over_own_broken_pipes is on, a SIGPIPE that the kernel raised for a
// write of this process to a pipe without a reader is no signal to end on:
// that write fails with EPIPE, and the writer reports it.  A SIGPIPE sent
// by another process still ends the run as every ending signal does.
//
//   arm_terminal_restore(fd, modes, bytes, size)
//   disarm_terminal_restore()
//
// The terminal frontend arms the last-moment restore when it changes the
// terminal: the keyboard modes to set again on standard input (or none) and
// the bytes that undo its screen modes, written to fd.  Copies are kept;
// size is at most MaxRestoreBytes.
#pragma once

#include <termios.h>

#include <cstddef>
#include <string>

namespace frontend {

constexpr std::size_t MaxRestoreBytes = 128;

void catch_signals();

void set_ending_signal_hook(void (*hook)(int sig));

// The one line of a run that signal sig ended before its outputs were
// written ("lumotuuri: stopped by signal 15; show.mkv not written", or
// "...; nothing written" when what is empty), and the exit status, 128 +
// sig.
int report_stopped(int sig, const std::string& what = "");
void pass_over_own_broken_pipes(bool on);

void arm_terminal_restore(int fd, const termios* modes, const char* bytes, std::size_t size);
void disarm_terminal_restore();

// The crash handler's restore, also usable where no lock may be taken:
// async-signal-safe.
void restore_terminal_now();

}  // namespace frontend
