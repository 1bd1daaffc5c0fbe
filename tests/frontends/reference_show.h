// reference_show.h - what the live tests share: the show run once in this
// process in virtual time, as the headless recorder runs it (the screen after
// every frame, to compare the live frontends with), and commands run through
// the shell.
#pragma once

#include <string>
#include <vector>

#include "machines/linux/machine.h"

namespace reference {

// The longest a live test waits for something a correct program does (a
// window to appear, a picture, an exit), in seconds: generous, so that a
// machine busy with other work never fails a correct program.  Fixed waits
// are kept only where the test looks for something not to happen, where a
// slow machine can only make the check weaker, never fail it.
constexpr double Patience = 60;

// The screens of frames 0..2291 (index = frame), from one run with sound
// off; made on the first call.
const std::vector<video::Screen>& show_frames();

// The screen of the program's sound menu as it waits for its key (a run
// without an argument, to that wait); made on the first call.
const video::Screen& menu_screen();

// The first frame of the first run of at least `length` frames whose text
// screens are all the same, or -1.  The live tests look at the middle of
// such a run, where a second of timing error changes nothing.
int first_still_run(int length);

// The first frame of the longest run (at least 40 frames) of identical
// mode 6 frames among those with the most lit pixels: the opening's
// question, all its banner words on the screen; -1 if none.  The run's
// length in frames through `length`.
int widest_still_banner(int& length);

// Seconds from the timer's start to frame f (four ticks at divisor 4000h).
double frame_seconds(int frame);

// Runs command through `sh -c`; its standard output, whatever its status
// (empty when the shell cannot be started).
std::string command_output(const std::string& command);

}  // namespace reference
