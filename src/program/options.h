// options.h - the command line that every frontend shares.
//
//   lumotuuri [OPTIONS] [ARG...]
//
// Options are long GNU-style options ("--name=value" or "--name value"),
// taken out wherever they stand before the program sees its arguments; "--"
// ends them.  "-h" and "-v" are the only short options; another word that
// starts with '-' before "--" is refused, and so is a value that begins with
// "--" (an option whose value was left out).  What remains goes to the
// program entry unchanged, which looks only at the first byte of the first
// argument (n: no sound, a: music, anything else: the menu).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace frontend {

// The frame number of the start-up screen in a --shot (the moment the timer
// starts, with the console text of the start-up on the page).
constexpr int StartFrame = -1;
// The frame number of keys meant for the menu, before the timer starts.
constexpr int MenuKeys = -1;
// The show's last frame; the run ends by itself after it.
constexpr int LastShowFrame = 2291;

// The video's frame rates: the default, and the --fps value that stands for
// the VGA text mode's refresh, 25.175 MHz / (800 x 449) = 70.086 Hz.
constexpr int DefaultVideoFps = 60;
constexpr int VgaTextFps = 70;
constexpr int MaxVideoFps = 240;
// No --from: the video starts with the timer.
constexpr int NoFrame = -2;
// The most --shot options one run takes: more than the show's frames, so
// that every frame can be a picture, and few enough that the files of a
// run, all open until they are put in place together, fit the usual limit
// of open files (4096).
constexpr int MaxShots = 4000;

struct Shot {
  int frame;  // 0..2291, or StartFrame
  std::string path;
};

struct ScriptedKey {
  int frame;                   // pressed right after the picture of this frame, or MenuKeys
  std::vector<uint8_t> bytes;  // what the key puts into the keyboard buffer
};

// How the terminal draws the CGA opening's banners: in quadrant and half
// blocks, which every common monospace font has, or in the finer sextant
// characters (U+1FB00 and on), which some terminals draw themselves.
enum class CgaCells { Auto, Blocks, Sextants };
// What the terminal draws as pixels where it shows them (sixel, kitty):
// the CGA pictures (the default), every picture, or nothing.
enum class TermPixels { Cga, All, None };

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  bool window = false;    // force the window frontend
  bool terminal = false;  // force the terminal frontend
  int until = LastShowFrame;
  std::vector<Shot> shots;
  std::string hashes_path;
  std::vector<ScriptedKey> keys;
  std::string export_dir;
  std::string export_tune;    // write the embedded tune as a RAD file
  std::string export_dos;     // write the DOS program LUMO.COM into this folder
  std::string play_tune;      // play this RAD file instead of the show
  int seconds = 0;            // how long --play-tune plays; 0: until Esc
  std::string wav_path;       // headless: the sound as a WAV file
  int wav_rate = 0;           // its sample rate; 0: the chip's own 49716 Hz
  std::string dro_path;       // headless: the OPL2 register stream as DRO 2.0
  std::string record_path;    // headless: the show as a video file (.mp4, .mkv, .webm)
  int fps = DefaultVideoFps;  // its frame rate; VgaTextFps stands for 70.086 Hz
  int from = NoFrame;         // its first frame, or NoFrame: from the timer's start
  int size_width = 0;         // --size: the video's and the shots' picture size;
  int size_height = 0;        // 0: 1440x1080 for the video, 720x400 for shots
  int volume = 100;           // the sound's volume in percent, 0..200, after the chip
  std::string
      audio_device;      // live: the audio device by name; "list" lists them; empty: the default
  bool verbose = false;  // -v: a line on the live sound device at start
  bool gentle = false;   // each full-screen flash softened as it is shown (live, --record)
  CgaCells cga = CgaCells::Auto;        // the terminal's CGA banners; Auto: by the terminal
  int start = NoFrame;                  // --start: the frame the live show (or --record) begins at
  bool loop = false;                    // --loop: the live show starts again after its end
  int audio_rate = 0;                   // --audio-rate: the live sound device's rate; 0: 48000 Hz
  TermPixels pixels = TermPixels::Cga;  // what the terminal draws as pixels, where it can
  std::vector<std::string> program_args;  // without the program's own name
};

// Parses argv.  On a bad option or value returns false with a one-line
// reason in error (no "lumotuuri:" prefix, no newline).
bool parse_options(int argc, const char* const* argv, Options& options, std::string& error);

// The line of --version: the program's name and the build's version.
const char* version_text();

// The long options the parser knows, without their dashes, for the test
// that each has its row in help.h's table.
std::vector<std::string> option_names();

// True when the program's arguments choose the sound themselves (a first
// argument starting with n or a, in either case), so the menu never asks.
bool sound_chosen_by_argument(const Options& options);

// A key name of --keys as the bytes DOS gives for it: a single character
// stands for itself; names: esc, enter, space, tab, backspace, comma, colon,
// and the extended keys up, down, left, right, home, end, pgup, pgdn, ins,
// del, f1..f10 (0 then the scan code).  False if the name is unknown.
bool key_bytes(const std::string& name, std::vector<uint8_t>& bytes);

}  // namespace frontend
