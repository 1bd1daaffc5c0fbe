// help.cpp - the tables of options and keys, and --help printed from them.
#include "program/help.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "player/player.h"

namespace frontend {
namespace {

using enum ValueKind;

// clang-format off
// {short, name, value, kind, choices, help, more (the man page's)}
const OptionHelp Options[] = {
  {0, "window", nullptr, None, nullptr,
   "show the demo in a window (the default where there is a display)",
   "Without a working display (none named, or a DISPLAY that no server answers) a forced "
   "window says so in one line and exits with status 2."},
  {0, "terminal", nullptr, None, nullptr,
   "show the demo in this terminal (the default without a display)",
   "The terminal needs 80x25 cells (80x24 hides the page's bottom row) and a TERM other "
   "than dumb."},
  {0, "gentle", nullptr, None, nullptr,
   "soften each full-screen flash as it is shown (no more than three large flips of "
   "brightness a second)",
   "A picture that would make a fourth large change of brightness within one second is shown "
   "blended, in linear light, toward the picture before it: in the window, in the terminal "
   "and in the video of --record. Video memory, hashes, shots and sounds stay as they are."},
  {0, "start", "TIME", Other, nullptr,
   "begin the live show (or --record's video) at that moment: seconds (75), m:ss (1:15) or "
   "frame:N",
   "The menu asks first, as ever; then the show is at that moment at once, its picture and "
   "its music exactly as a run that played up to it. For --record it says what --from says."},
  {0, "loop", nullptr, None, nullptr,
   "start the live show again after its end", nullptr},
  {0, "cga", "blocks|sextants", Words, "blocks|sextants",
   "the terminal's CGA pictures in block elements and quadrants (every font has them; the "
   "default) or with sextants too (finer; chosen by itself in terminals known to draw them)",
   "Each cell takes the glyph and the two colours closest to the picture under it (libchafa). "
   "Sextants (U+1FB00 and on) are the default in kitty, foot and WezTerm."},
  {0, "pixels", "cga|all|none", Words, "cga|all|none",
   "where the terminal shows pixels (sixel or the kitty graphics protocol, as it answers at "
   "the start): the CGA pictures as pixels (the default), every picture, or none",
   "With all, every picture is drawn as the window draws it, into the terminal's pixels: "
   "far more bytes than cells, so it is not the default."},
  {0, "headless", nullptr, None, nullptr,
   "run without a screen, in virtual time, as fast as the machine allows; the timer fires "
   "once a pass",
   "Every pass of the main loop then processes exactly one tick and draws once (see TIME); the "
   "outputs below need it."},
  {0, "until", "FRAME", Other, nullptr,
   "stop after that frame (the show ends by itself after frame 2291)", nullptr},
  {0, "shot", "FRAME:FILE.png", Other, nullptr,
   "write the picture of that frame (repeatable); FRAME 'start' is the screen when the timer "
   "starts",
   "A shot is a PNG picture, 720x400 unless --size says otherwise; its pixels are then 20:27 "
   "as wide as tall, and the PNG says so. A name with another extension is refused; a name "
   "without one (a device, -) gets PNG. Up to 4000 shots in one run, each to a file of its "
   "own."},
  {0, "hashes", "FILE", File, nullptr,
   "one line per frame: FRAME MODE SHA256 of the 16 KiB of video memory in the picture of "
   "that frame", nullptr},
  {0, "keys", "LIST", Other, nullptr,
   "scripted keys, comma-separated: KEY for the menu, FRAME:KEY pressed right after that "
   "frame's picture; KEY is a character or esc, enter, space, tab, backspace, comma, colon, "
   "up, down, left, right, home, end, pgup, pgdn, ins, del, f1..f10", nullptr},
  {0, "wav", "FILE", File, "wav",
   "write the sound as a 16-bit mono WAV file",
   "The same samples on every run and machine; RF64 (64-bit sizes) where they outgrow a WAV's "
   "4 GiB."},
  {0, "rate", "N", Other, nullptr,
   "its sample rate (the chip's own 49716 Hz otherwise)",
   "From 8000 to 384000 Hz."},
  {0, "dro", "FILE", File, "dro",
   "write the OPL2 register stream as a DOSBox Raw OPL (version 2) capture", nullptr},
  {0, "record", "FILE", File, "mp4|mkv|webm",
   "write the show as a video through ffmpeg: .mp4 (H.264 and AAC), .mkv (lossless: FFV1 and "
   "FLAC) or .webm (VP9 and Opus)",
   "The show runs in virtual time and every video frame is the picture a monitor refreshing "
   "at that rate would show at that moment; the sound is the --wav samples converted to "
   "48000 Hz. The .mkv holds every picture and sample unchanged. A name without an extension "
   "(-, a device) is Matroska; what is not a regular file gets the video as a stream. The "
   "file is read back before it replaces anything. Without the ffmpeg program it says so in "
   "one line and exits with status 2."},
  {0, "fps", "N", Other, nullptr,
   "its frame rate, 1 to 240 (60; 70 is the VGA text mode's 70.086 Hz)", nullptr},
  {0, "from", "FRAME", Other, nullptr,
   "start the video at that frame's picture", nullptr},
  {0, "size", "WxH", Other, nullptr,
   "the picture size of --record (1440x1080) and --shot (720x400 otherwise): the picture at "
   "4:3, scaled sharply, centred in black where WxH is not 4:3",
   "Even numbers from 16x16 to 7680x4320; 720x400 is the raw raster unscaled (not for a WebM, "
   "which cannot state its 4:3)."},
  {0, "volume", "PERCENT", Other, nullptr,
   "the sound's volume, 0 to 200 (100: the chip's own level); clipping is reported at the "
   "end",
   "For the live sound, the tune player, the WAV and the video's sound alike."},
  {0, "audio-device", "NAME", Words, "list",
   "the live sound on this device; 'list' lists them", nullptr},
  {0, "audio-rate", "N", Other, nullptr,
   "the live sound device's rate (48000 Hz otherwise; 49716 is the chip's own, with no "
   "converter)",
   "At 49716 Hz the device plays the sound card's own samples, those of --wav."},
  {'v', "verbose", nullptr, None, nullptr,
   "name the live sound's device and rate at start", nullptr},
  {0, "play-tune", "FILE.rad", File, "rad",
   "play a RAD 1.0 tune through the show's player instead of the show, at its own rate "
   "(18.2 Hz or 50 Hz, as bit 6 of its flags says), with its position on the screen; Space "
   "pauses, Left and Right go to the order entry before or after, Esc ends",
   "It starts at once, without the menu, in the window or the terminal as the show would, "
   "and shows the position, the note of each channel with a bar of its level, and the "
   "pattern around the line that plays."},
  {0, "seconds", "N", Other, nullptr,
   "... or for N seconds (needed with --headless)",
   "Headless, --wav then holds exactly N seconds of sound."},
  {0, "export-tune", "FILE.rad", File, "rad",
   "write the show's tune as a RAD file and exit", nullptr},
  {0, "export-data", "DIR", Folder, nullptr,
   "write each embedded data item to DIR/NAME.bin",
   "DIR is created, but not its missing parents."},
  {0, "export-dos", "DIR", Folder, nullptr,
   "write the DOS program, DIR/LUMO.COM, and exit",
   "Run it on a DOS PC with a 386 or later, a colour adapter (CGA or better) and, for the "
   "music, an AdLib-compatible card: LUMO n, LUMO a, or LUMO for the menu."},
  {'h', "help", nullptr, None, nullptr,
   "print the usage text and exit", nullptr},
  {0, "version", nullptr, None, nullptr,
   "print the program's name and version and exit", nullptr},
};

// {where, keys, what they do}: before the show's own, after them.
const KeyHelp MenuKeys[] = {
  {"Menu",        "0",              "no sound"},
  {"Menu",        "1, Enter",       "the music"},
};
// The "Show" row comes first so that it directly follows the player's own Show rows in keys_table.
// make_usage prints a place's name when it differs from the row before, so rows of one place must
// stay together or its name appears twice.
const KeyHelp OtherKeys[] = {
  {"Show",        "Ctrl-C",         "end the show through its own way out"},
  {"Window",      "F11, Alt+Enter", "full screen, and back"},
  {"Tune player", "Space",          "pause, and play on"},
  {"Tune player", "Left / Right",   "the order entry before / after"},
  {"Tune player", "m, 9 / 0",       "mute, volume down / up"},
  {"Tune player", "q or Esc",       "end"},
};
// clang-format on

// The keys: the menu's, the show's (the player's, player/player.h: the same
// in the window, the terminal and the page), then the rest.
const std::vector<KeyHelp>& keys_table() {
  // The lambda runs once, on the first call, and the finished vector then lives as long as the
  // program. key_help hands out a span over it, so nothing may add rows later: a reallocation
  // would leave that span pointing at freed memory.
  static const std::vector<KeyHelp> table = [] {
    std::vector<KeyHelp> t(std::begin(MenuKeys), std::end(MenuKeys));
    // The place "Show" is filled in here. Keys and meaning are kept as pointers, not copied as
    // text, so the strings of player::KeyHelps must outlive the table.
    for (std::size_t i = 0; i < player::KeyHelpCount; ++i)
      t.push_back({"Show", player::KeyHelps[i].keys, player::KeyHelps[i].meaning});
    t.insert(t.end(), std::begin(OtherKeys), std::end(OtherKeys));
    return t;
  }();
  return table;
}

// The columns of --help: options at 2, their text at 25, lines up to 79.
constexpr size_t Indent = 2;
// Labels start at 2, so their field is 25 - 2 = 23 columns. The label "--export-tune=FILE.rad" has
// 22 characters and still shares its line with its text, with one space between; a label of 23 or
// more pushes the text to the next line.
constexpr size_t TextColumn = 25;
// One less than the usual 80, so a full line does not make a terminal of that width wrap. Option
// texts, starting at 25, have 79 - 25 = 54 columns a line.
constexpr size_t LineWidth = 79;

// Appends text to out in lines of at most LineWidth columns (a word longer
// than a line gets one of its own), the first line continuing a line that
// already holds `column` characters, the others starting at `column`.
void wrap(std::string& out, const std::string& text, size_t column) {
  // used counts the columns filled on the current line and starts at column, since the caller has
  // already written that much. Lengths are counted in bytes, which matches the columns on screen
  // for ASCII text.
  size_t at = 0, used = column;
  // Holds while the current line has no word from text yet. It suppresses the separating space,
  // and it also stops the width test from breaking the line before an overlong word, which would
  // only leave an empty line.
  bool first_word = true;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    size_t length = end - at;
    // The 1 is the space that would go before the word. With used at 70, a word of 8 letters ends
    // at 70 + 1 + 8 = 79 and stays; one of 9 would reach 80 and moves to the next line.
    if (!first_word && used + 1 + length > LineWidth) {
      out += '\n';
      out.append(column, ' ');
      used = column;
      first_word = true;
    }
    // After a break first_word is true again, so the space between the two words is dropped rather
    // than left at the end of one line or the start of the next.
    if (!first_word) {
      out += ' ';
      ++used;
    }
    out.append(text, at, length);
    used += length;
    first_word = false;
    at = end + 1;
  }
  out += '\n';
}

// "-v, --verbose" or "--until=FRAME", as the usage writes an option.
std::string option_label(const OptionHelp& o) {
  std::string label;
  if (o.short_name) label = std::string("-") + o.short_name + ", ";
  // One operand has to be a std::string: "--" + o.name would add two pointers, which does not
  // compile.
  label += std::string("--") + o.name;
  if (o.value) label += std::string("=") + o.value;
  return label;
}

// Appends one column of width characters holding text (and at least one
// space after it), or text and a new line indented to the next column when
// it is wider.
void column(std::string& out, const std::string& text, size_t width, size_t next) {
  out += text;
  // A text of exactly width characters takes the other branch, since it would leave no space
  // before the next column. width is the column's own size while next is counted from the start of
  // the line, so the options pass 23 and 25.
  if (text.size() < width) {
    out.append(width - text.size(), ' ');
  } else {
    out += '\n';
    out.append(next, ' ');
  }
}

std::string make_usage() {
  std::string out =
      "Usage: lumotuuri [OPTIONS] [n|a]\n"
      "\n"
      "Plays the Simulari Lumotuuri demo on an emulated PC.  The first letter of\n"
      "the first argument chooses the sound without asking: n for none, a for the\n"
      "AdLib (OPL2) music; otherwise the program's own menu asks.\n"
      "\n"
      "Options:\n";
  for (const OptionHelp& o : Options) {
    out.append(Indent, ' ');
    // column leaves the line at TextColumn whichever branch it takes, and wrap relies on that: it
    // is told the position and does not measure it.
    column(out, option_label(o), TextColumn - Indent, TextColumn);
    wrap(out, o.help, TextColumn);
  }

  // The keys: where (once per group), the keys, what they do, each column
  // two wider than its widest entry.
  size_t where_width = 0, keys_width = 0;
  // A first pass over the keys, because both widths must be known before the first row is written.
  // The added 2 keeps each entry shorter than its column, so column never breaks the line here and
  // its next argument can be 0. "Tune player" has 11 characters, so where_width is at least 13.
  for (const KeyHelp& k : keys_table()) {
    where_width = std::max(where_width, std::strlen(k.where) + 2);
    keys_width = std::max(keys_width, std::strlen(k.keys) + 2);
  }
  out += "\nKeys:\n";
  const char* group = "";
  for (const KeyHelp& k : keys_table()) {
    out.append(Indent, ' ');
    // strcmp compares the text, since equal literals in separate tables need not share an address.
    // A repeated place is passed as "", which column pads to the full where_width, keeping the
    // keys aligned.
    column(out, std::strcmp(k.where, group) == 0 ? "" : k.where, where_width, 0);
    column(out, k.keys, keys_width, 0);
    wrap(out, k.does, Indent + where_width + keys_width);
    group = k.where;
  }
  // The same seven options that check_options in options.cpp refuses without --headless; a change
  // to that list has to be made here too.
  out +=
      "\n--shot, --hashes, --wav, --dro, --record, --keys and --until need\n"
      "--headless.\n";
  return out;
}

}  // namespace

std::span<const OptionHelp> option_help() { return Options; }

std::span<const KeyHelp> key_help() { return keys_table(); }

const char* usage_text() {
  // Built on the first call and kept: the returned pointer leads into this string, so it must be
  // static and never change. A run that does not ask for help never builds it.
  static const std::string text = make_usage();
  return text.c_str();
}

}  // namespace frontend
