// main.cpp - LUMO.COM's entry after the start-up code: the machine's own
// switches, then the show as DOS would start it.
//
//   LUMO [/R | /B | /Hf,g,...] [/T [/C]] [n | a | anything else]
//
// Words of the command tail that begin with '/' are the machine's: /R
// records in virtual time (LUMO.REC), /B measures in virtual time
// (LUMO.BEN), /H holds the pictures of the frames listed, /T reports a
// live run's timing (LUMO.TIM), /C adds a simulated Ctrl-Break to it; see
// dos.h.  The
// other words go to the show as its arguments, so "LUMO a" starts with
// music, "LUMO n" without, and "LUMO" asks.
#include "boundary/machine.h"
#include "machines/dos/dos.h"

namespace {

constexpr uint8_t MostArguments = 8;
constexpr uint8_t TailLength = 127;  // bytes after the length byte at PSP:80h

// The command tail, split at blanks into zero-terminated words in place.
char words[TailLength + 1];

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == 0; }

// The frame numbers after /H, separated by commas.
void take_hold_frames(const char* list) {
  dos::run = dos::Run::Hold;
  uint16_t value = 0;
  bool digits = false;
  for (;; ++list) {
    if (*list >= '0' && *list <= '9') {
      value = uint16_t(value * 10 + (*list - '0'));
      digits = true;
      continue;
    }
    if (digits && dos::hold_count < dos::HoldFrames) dos::hold_frames[dos::hold_count++] = value;
    value = 0;
    digits = false;
    if (*list != ',') return;
  }
}

// Applies a switch word; unknown switches are ignored.
void take_switch(const char* word) {
  char letter = char(word[1] | 0x20);
  if (letter == 'r') dos::run = dos::Run::Record;
  if (letter == 'b') dos::run = dos::Run::Bench;
  if (letter == 'h') take_hold_frames(word + 2);
  if (letter == 't') dos::timing = true;
  if (letter == 'c') dos::break_test = true;
}

}  // namespace

extern "C" int dos_start() {
  const char* argv[MostArguments + 1];
  int argc = 0;
  argv[argc++] = "LUMO.COM";
  uint8_t length = dos_command_tail[0];
  if (length > TailLength) length = TailLength;
  for (uint8_t i = 0; i < length; ++i) words[i] = char(dos_command_tail[1 + i]);
  words[length] = 0;
  for (uint8_t i = 0; i < length;) {
    if (is_blank(words[i])) {
      words[i++] = 0;
      continue;
    }
    char* word = &words[i];
    while (i < length && !is_blank(words[i])) ++i;
    words[i] = 0;
    if (word[0] == '/')
      take_switch(word);
    else if (argc < MostArguments)
      argv[argc++] = word;
  }
  argv[argc] = nullptr;

  dos::begin_machine();
  if (dos::virtual_time() && !dos::begin_virtual_run()) return 1;
  if (dos::timing && !dos::virtual_time()) dos::begin_timing();
  program_entry(argc, argv);
  if (dos::virtual_time()) dos::end_virtual_run();
  if (dos::timing && !dos::virtual_time()) dos::end_timing();
  return 0;
}
