// player.cpp - the player's keys, scenes, seeks, times and status line.
#include "player/player.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace player {
namespace {

using keys::DosKey;

// The status line's colours (attribute bytes, bright backgrounds): light
// text on blue, the bar's played part cyan, its scene marks yellow, the
// position bright white.
constexpr uint8_t LineColour = 0x1F;
constexpr uint8_t BarColour = 0x17;
constexpr uint8_t PlayedColour = 0x1B;
constexpr uint8_t MarkColour = 0x1E;
constexpr uint8_t PositionColour = 0x1F;

// Code page 437 characters of the line.
constexpr uint8_t PlaySign = 0x10;      // a right-pointing triangle
constexpr uint8_t PauseSign = 0xBA;     // a double vertical line
constexpr uint8_t BarLine = 0xC4;       // the bar still to come
constexpr uint8_t PlayedLine = 0xCD;    // the bar played
constexpr uint8_t SceneMark = 0xB3;     // a scene's start
constexpr uint8_t PositionMark = 0xDB;  // where the show is
constexpr uint8_t Blank = 0x20;

// The columns the parts of the line take: the sign, the times ("m:ss /
// m:ss"), the scene's name, the bar (what is left), the volume.
constexpr int SignColumn = 1;
constexpr int TimeColumn = 3;
constexpr int NameColumn = 16;
constexpr int NameWidth = 10;
constexpr int BarColumn = 27;
constexpr int VolumeWidth = 11;

}  // namespace

// clang-format off
const Scene Scenes[SceneCount] = {
    {"Opening",      0},
    {"Tunnel",     575},
    {"Opinion",    965},
    {"Bars",      1150},
    {"Intruder",  1538},
    {"Fight",     1730},
    {"Greetings", 1952},
};

const KeyHelp KeyHelps[] = {
    {"Space",          "pause, play"},
    {"Left / Right",   "5 seconds back / on"},
    {", / .",          "one frame back / on (paused)"},
    {"PgUp / PgDn",    "the scene before / the next scene (also [ and ])"},
    {"Home",           "the start of the show"},
    {"m",              "mute, sound again"},
    {"9 / 0",          "volume down / up"},
    {"f",              "full screen (window, page)"},
    {"s",              "a PNG of the picture, in the current folder"},
    {"q or Esc",       "end the show"},
};
// clang-format on
const std::size_t KeyHelpCount = sizeof KeyHelps / sizeof KeyHelps[0];

Action action_of_key(DosKey key) {
  if (key.extended) {
    switch (key.code) {
      case keys::ScanLeft: return Action::Back;
      case keys::ScanRight: return Action::Forward;
      case keys::ScanPgUp: return Action::PrevScene;
      case keys::ScanPgDn: return Action::NextScene;
      case keys::ScanHome: return Action::Start;
      default: return Action::PassOn;
    }
  }
  switch (key.code) {
    case keys::Space: return Action::TogglePause;
    case ',': return Action::StepBack;
    case '.': return Action::StepForward;
    case '[': return Action::PrevScene;
    case ']': return Action::NextScene;
    case 'q':
    case 'Q': return Action::Quit;
    case 'm':
    case 'M': return Action::Mute;
    case '9': return Action::VolumeDown;
    case '0': return Action::VolumeUp;
    case 'f':
    case 'F': return Action::FullScreen;
    case 's':
    case 'S': return Action::Screenshot;
    default: return Action::PassOn;
  }
}

bool is_seek(Action a) {
  switch (a) {
    case Action::Back:
    case Action::Forward:
    case Action::StepBack:
    case Action::StepForward:
    case Action::PrevScene:
    case Action::NextScene:
    case Action::Start: return true;
    default: return false;
  }
}

bool repeats(Action a) {
  switch (a) {
    case Action::Back:
    case Action::Forward:
    case Action::StepBack:
    case Action::StepForward:
    case Action::VolumeDown:
    case Action::VolumeUp: return true;
    default: return false;
  }
}

std::string key_help_text(int indent) {
  std::size_t width = 0;
  for (const KeyHelp& k : KeyHelps) width = std::max(width, std::strlen(k.keys));
  std::string out;
  for (const KeyHelp& k : KeyHelps) {
    out += std::string(std::size_t(indent), ' ') + k.keys;
    out += std::string(width + 2 - std::strlen(k.keys), ' ') + k.meaning + "\n";
  }
  return out;
}

int scene_at(int frame) {
  int s = 0;
  while (s + 1 < SceneCount && Scenes[s + 1].first_frame <= frame) ++s;
  return s;
}

namespace {
int clamp_frame(int f) { return f < 0 ? 0 : (f > LastFrame ? LastFrame : f); }
}  // namespace

int seek_frame(Action a, int frame) {
  int s = scene_at(frame);
  switch (a) {
    case Action::Back: return clamp_frame(frame - JumpFrames);
    case Action::Forward: return clamp_frame(frame + JumpFrames);
    case Action::StepBack: return clamp_frame(frame - 1);
    case Action::StepForward: return clamp_frame(frame + 1);
    case Action::PrevScene:
      if (frame - Scenes[s].first_frame >= SceneRestartFrames || s == 0)
        return Scenes[s].first_frame;
      return Scenes[s - 1].first_frame;
    case Action::NextScene: return s + 1 < SceneCount ? Scenes[s + 1].first_frame : LastFrame;
    case Action::Start: return 0;
    default: return frame;
  }
}

double frame_seconds(int frame) { return frame * FrameSeconds; }

std::string time_text(int frame) {
  int whole = int(std::floor(frame_seconds(frame)));
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
  return text;
}

std::string screenshot_name(int frame) {
  long hundredths = long(std::floor(frame_seconds(frame) * 100.0));
  char name[64];
  std::snprintf(name, sizeof name, "lumotuuri-%ldm%02ld.%02lds-frame%d.png", hundredths / 6000,
                hundredths / 100 % 60, hundredths % 100, frame);
  return name;
}

namespace {

// Reads digits with at most one decimal point, the whole of text; false for
// anything else (signs, exponents, hexadecimal and empty text included).
bool plain_number(const std::string& text, double& value) {
  bool point = false, digit = false;
  for (char c : text) {
    if (c >= '0' && c <= '9')
      digit = true;
    else if (c == '.' && !point)
      point = true;
    else
      return false;
  }
  if (!digit) return false;
  value = std::strtod(text.c_str(), nullptr);
  return true;
}

}  // namespace

bool parse_start(const std::string& text, int& frame) {
  const std::string FramePrefix = "frame:";
  if (text.rfind(FramePrefix, 0) == 0) {
    std::string digits = text.substr(FramePrefix.size());
    double f = 0;
    if (digits.empty() || digits.find('.') != std::string::npos || !plain_number(digits, f) ||
        f > LastFrame)
      return false;
    frame = int(f);
    return true;
  }
  double seconds = 0;
  std::size_t colon = text.find(':');
  if (colon != std::string::npos) {
    double minutes = 0, rest = 0;
    std::string m = text.substr(0, colon);
    if (m.find('.') != std::string::npos || !plain_number(m, minutes) ||
        !plain_number(text.substr(colon + 1), rest) || rest >= 60.0)
      return false;
    seconds = minutes * 60.0 + rest;
  } else if (!plain_number(text, seconds)) {
    return false;
  }
  // The small allowance keeps a time that is exactly a frame's start from
  // landing, by rounding, in the frame before.
  double f = std::floor(seconds / FrameSeconds + 1e-9);
  if (f > LastFrame) return false;
  frame = int(f);
  return true;
}

void status_row(const StatusLine& st, int columns, uint8_t* cells) {
  auto put = [&](int column, uint8_t ch, uint8_t attr) {
    if (column < 0 || column >= columns) return;
    cells[2 * column] = ch;
    cells[2 * column + 1] = attr;
  };
  auto text = [&](int column, const std::string& t) {
    for (std::size_t i = 0; i < t.size(); ++i) put(column + int(i), uint8_t(t[i]), LineColour);
  };
  for (int c = 0; c < columns; ++c) put(c, Blank, LineColour);
  int frame = clamp_frame(st.frame);
  put(SignColumn, st.paused ? PauseSign : PlaySign, LineColour);
  text(TimeColumn, time_text(frame) + " / " + time_text(LastFrame + 1));
  std::string name = Scenes[scene_at(frame)].name;
  if (int(name.size()) > NameWidth) name.resize(std::size_t(NameWidth));
  text(NameColumn, name);
  char volume[16];
  if (st.muted)
    std::snprintf(volume, sizeof volume, "muted");
  else
    std::snprintf(volume, sizeof volume, "vol %d%%", st.volume);
  int volume_column = columns - VolumeWidth + 1;
  text(volume_column, volume);

  // The bar: cell i stands for the frames [i * n / w, (i + 1) * n / w).
  int width = volume_column - 1 - BarColumn;
  if (width < 1) return;
  const int frames = LastFrame + 1;
  auto cell_of = [&](int f) { return int(int64_t(f) * width / frames); };
  int position = cell_of(frame);
  for (int i = 0; i < width; ++i)
    put(BarColumn + i, i < position ? PlayedLine : BarLine,
        i < position ? PlayedColour : BarColour);
  for (const Scene& scene : Scenes)
    if (scene.first_frame > 0) put(BarColumn + cell_of(scene.first_frame), SceneMark, MarkColour);
  put(BarColumn + position, PositionMark, PositionColour);
}

}  // namespace player
