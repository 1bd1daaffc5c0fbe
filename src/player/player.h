// player.h - the show as a player people control: the keys of every
// frontend (window, terminal, page) and what they do, the seven scenes and
// where a seek lands, the times, and the status line shown after each
// change and while paused.
//
// These are the rules only, the same in every frontend: the Linux program
// carries them out on its machine (program/session.h), the page on its
// module (src/page/).  Positions are the show's frames (0..LastFrame; a
// frame is four timer ticks, 54.93 ms), and a seek lands on the picture of
// a frame, which the machines reach exactly by running the show from its
// start in virtual time.
//
//   player::Action a = player::action_of_key(key);     // PassOn: the show's own key
//   int f = player::seek_frame(a, frame);              // where Left, PgDn, ... land
//   player::status_row(status, 80, cells);              // the status line as text cells
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "devices/pc/keys.h"

namespace player {

// The show's frames: 0 to LastFrame, then it ends by itself.
constexpr int LastFrame = 2291;
// Seconds a frame lasts: four ticks of 16384 cycles of the 1193182 Hz timer.
constexpr double FrameSeconds = 4.0 * 16384.0 / 1193182.0;
// How far Left and Right move, in frames: 91 frames are 4.998 s.
constexpr int JumpFrames = 91;
// Within this many frames of a scene's start, PgUp goes to the scene before
// (further in, to the start of the scene that plays): about two seconds.
constexpr int SceneRestartFrames = 36;
// How long the status line stays after a change, in seconds.
constexpr double StatusSeconds = 2.0;
// The volume's range and step, in percent.
constexpr int MaxVolume = 200;
constexpr int VolumeStep = 10;

// What a key asks of the player.
enum class Action {
  PassOn,       // not the player's: the show's own key (or the menu's)
  TogglePause,  // Space
  Back,         // Left: JumpFrames back
  Forward,      // Right: JumpFrames on
  StepBack,     // ',': one frame back (while paused)
  StepForward,  // '.': one frame on (while paused)
  PrevScene,    // PgUp or '['
  NextScene,    // PgDn or ']'
  Start,        // Home: the start of the show
  Quit,         // 'q': ends the show as Esc does
  Mute,         // 'm'
  VolumeDown,   // '9'
  VolumeUp,     // '0'
  FullScreen,   // 'f' (window and page)
  Screenshot,   // 's': a PNG of the picture on screen
};

// The action of a key as DOS gives it (keys.h).
Action action_of_key(keys::DosKey key);
// True for the actions that move the show to another frame.
bool is_seek(Action a);
// True for the actions that a held key repeats (where the frontend can tell
// a repeat from a press): moving back and on, by time or by frame, and the
// volume.  Pause, mute, full screen, the screenshot, the scenes, the start
// and the end happen once a press, so that a key held a little long does
// not undo itself or write a file at every repeat.
bool repeats(Action a);

// One row of the key table that --help, the README and the manual show.
struct KeyHelp {
  const char* keys;     // "Space", "Left / Right", ...
  const char* meaning;  // what they do
};
extern const KeyHelp KeyHelps[];
extern const std::size_t KeyHelpCount;
// The table as plain text, one key a line, the meanings lined up after an
// indent of indent spaces.
std::string key_help_text(int indent);

// The seven scenes in the order they play: a name and the first frame.
struct Scene {
  const char* name;
  int first_frame;
};
constexpr int SceneCount = 7;
extern const Scene Scenes[SceneCount];
// The scene that frame f belongs to (the last one whose first frame is at
// or before f; between scenes the one before).
int scene_at(int frame);

// Where a seek action lands from frame `frame` (within 0..LastFrame).
int seek_frame(Action a, int frame);

// The show's time at the start of frame f, in seconds.
double frame_seconds(int frame);
// "m:ss" of a frame's time (whole seconds, rounded down).
std::string time_text(int frame);
// Reads a start time: seconds ("75", "75.5"), minutes and seconds ("1:15",
// "1:15.5") or a frame ("frame:1365"), into the frame it names (the frame
// whose time it is, rounded down).  False for anything else, or a time past
// the show's end.
bool parse_start(const std::string& text, int& frame);

// The name of the PNG file that 's' makes of frame f's picture, which says
// the moment it shows: "lumotuuri-MmSS.HHs-frameF.png", the time in minutes,
// seconds and hundredths (rounded down), and the frame.
std::string screenshot_name(int frame);

// What the status line tells.
struct StatusLine {
  int frame = 0;
  bool paused = false;
  int volume = 100;  // percent
  bool muted = false;
  bool operator==(const StatusLine&) const = default;
};
// The status line as `columns` text cells (a character in code page 437,
// then its attribute, for each; bright backgrounds): a play or pause sign,
// the time and the show's length, the scene's name, a bar of the whole
// show with the seven scenes marked and the position on it, the volume.
// cells holds 2 * columns bytes.  Columns from 40 up give the whole line.
void status_row(const StatusLine& s, int columns, uint8_t* cells);

}  // namespace player
