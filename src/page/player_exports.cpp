// player_exports.cpp - the player's rules (player/player.h) as the page's
// module exports them, so that the page carries out the same rules as the
// window and the terminal without a line of them written again: what a key
// does, where a seek lands, the scenes, the times, the start time of ?t=,
// the name of the 's' download.  src/page/machine.js
// wraps them (LumoMachine's rule methods).
//
// Texts cross as zero-terminated strings in the module's memory: the page
// writes its text into the buffer at lumo_player_text() and reads what the
// exports return from the address they give, until the next call.
#include <cstring>
#include <string>

#include "devices/pc/keys.h"
#include "devices/pc/pc.h"
#include "player/player.h"

#define LUMO_EXPORT(name) extern "C" __attribute__((export_name(#name), used))

namespace {

using player::Action;

// The page's text in, a rule's text out (the longest is a scene's name or
// a file name).
char text_in[64];
char text_out[128];

uint32_t address(const void* p) { return uint32_t(reinterpret_cast<uintptr_t>(p)); }

uint32_t give(const std::string& text) {
  std::size_t n = text.size() < sizeof text_out - 1 ? text.size() : sizeof text_out - 1;
  std::memcpy(text_out, text.data(), n);
  text_out[n] = 0;
  return address(text_out);
}

// The actions by the names the page knows them by, in player::Action's
// order (PassOn first, 0).
const char* const ActionNames[] = {
    "pass-on",      "pause",          "back",       "forward",     "step-back",
    "step-forward", "previous-scene", "next-scene", "start",       "quit",
    "mute",         "volume-down",    "volume-up",  "full-screen", "screenshot",
};
constexpr int ActionCount = int(sizeof ActionNames / sizeof ActionNames[0]);
static_assert(ActionCount == int(Action::Screenshot) + 1, "a name for every action");

}  // namespace

// --- Keys and seeks ------------------------------------------------------------

// The action of a DOS key (code, extended as 1 for a scan code after a 0),
// as a number whose name is lumo_action_name's; 0 for the show's own key.
LUMO_EXPORT(lumo_action_of_key) int lumo_action_of_key(int code, int extended) {
  return int(player::action_of_key(keys::DosKey{extended != 0, uint8_t(code)}));
}
LUMO_EXPORT(lumo_action_count) int lumo_action_count() { return ActionCount; }
LUMO_EXPORT(lumo_action_name) uint32_t lumo_action_name(int action) {
  return address(action >= 0 && action < ActionCount ? ActionNames[action] : "");
}
// 1 for an action that moves the show to another frame.
LUMO_EXPORT(lumo_is_seek) int lumo_is_seek(int action) {
  return action >= 0 && action < ActionCount && player::is_seek(Action(action)) ? 1 : 0;
}
// 1 for an action that a held key repeats.
LUMO_EXPORT(lumo_action_repeats) int lumo_action_repeats(int action) {
  return action >= 0 && action < ActionCount && player::repeats(Action(action)) ? 1 : 0;
}
// Where that action lands from frame `frame`.
LUMO_EXPORT(lumo_seek_frame) int lumo_seek_frame(int action, int frame) {
  if (action < 0 || action >= ActionCount) return frame;
  return player::seek_frame(Action(action), frame);
}

// --- The show's frames, scenes and times --------------------------------------------

LUMO_EXPORT(lumo_last_frame) int lumo_last_frame() { return player::LastFrame; }
// The pass whose picture is frame f's (a seek's catch-up runs up to it).
LUMO_EXPORT(lumo_pass_of_frame) double lumo_pass_of_frame(int frame) {
  return double(pc::pass_of_frame(frame));
}
LUMO_EXPORT(lumo_scene_count) int lumo_scene_count() { return player::SceneCount; }
LUMO_EXPORT(lumo_scene_first) int lumo_scene_first(int scene) {
  return scene >= 0 && scene < player::SceneCount ? player::Scenes[scene].first_frame : -1;
}
LUMO_EXPORT(lumo_scene_name) uint32_t lumo_scene_name(int scene) {
  return address(scene >= 0 && scene < player::SceneCount ? player::Scenes[scene].name : "");
}
LUMO_EXPORT(lumo_scene_at) int lumo_scene_at(int frame) { return player::scene_at(frame); }
// "m:ss" of frame f's time.
LUMO_EXPORT(lumo_time_text) uint32_t lumo_time_text(int frame) {
  return give(player::time_text(frame));
}
// How long the status stays after a change, in seconds; the volume's
// largest value and step, in percent.
LUMO_EXPORT(lumo_status_seconds) double lumo_status_seconds() { return player::StatusSeconds; }
LUMO_EXPORT(lumo_max_volume) int lumo_max_volume() { return player::MaxVolume; }
LUMO_EXPORT(lumo_volume_step) int lumo_volume_step() { return player::VolumeStep; }

// The rows of the key table (--help's), as "KEYS\tMEANING".
LUMO_EXPORT(lumo_key_help_count) int lumo_key_help_count() { return int(player::KeyHelpCount); }
LUMO_EXPORT(lumo_key_help) uint32_t lumo_key_help(int row) {
  if (row < 0 || row >= int(player::KeyHelpCount)) return give("");
  return give(std::string(player::KeyHelps[row].keys) + "\t" + player::KeyHelps[row].meaning);
}

// The start time written at lumo_player_text() (?t=: seconds, m:ss or
// frame:N) as the frame it names, or -1 for text that is none.
LUMO_EXPORT(lumo_player_text) uint32_t lumo_player_text() { return address(text_in); }
LUMO_EXPORT(lumo_player_text_size) int lumo_player_text_size() { return int(sizeof text_in); }
LUMO_EXPORT(lumo_parse_start) int lumo_parse_start() {
  text_in[sizeof text_in - 1] = 0;
  int frame = 0;
  return player::parse_start(text_in, frame) ? frame : -1;
}

// --- The 's' download ---------------------------------------------------------------

// The file's name, and the show's time of frame f in seconds (the blink
// phase of its picture, lumo_shot).
LUMO_EXPORT(lumo_screenshot_name) uint32_t lumo_screenshot_name(int frame) {
  return give(player::screenshot_name(frame));
}
LUMO_EXPORT(lumo_frame_seconds) double lumo_frame_seconds(int frame) {
  return player::frame_seconds(frame);
}
