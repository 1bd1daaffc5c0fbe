// exports.cpp - the WebAssembly module's exports: what the page's glue
// (src/page/machine.js) calls.
//
// Numbers that may pass 2^31 (sample counts) cross as doubles, exact up to
// 2^53.  Pointers are offsets into the module's memory, which the page
// reads through its own views.  Call lumo_power_on first, then lumo_run,
// which returns whenever the machine idles (Asyncify unwinds it; see
// machine.js) and resumes where it stopped when called again.
#include <cstddef>
#include <cstring>
#include <vector>

#include "boundary/machine.h"
#include "devices/pc/keys.h"
#include "devices/video/gentle.h"
#include "devices/video/png_aspect.h"
#include "devices/video/render.h"
#include "devices/video/scale.h"
#include "machines/browser/browser.h"
#include "machines/browser/output.h"
#include "machines/browser/pictures.h"
#include "machines/browser/sound.h"

#define LUMO_EXPORT(name) extern "C" __attribute__((export_name(#name), used))

namespace {

// Asyncify's save area: two words (where the saved stack goes on, where
// it ends) and then the saved stack.  The show is at most a handful of
// calls deep when it idles (entry, main loop or menu, key test, idle).
struct AsyncData {
  uint32_t next;
  uint32_t end;
  uint8_t stack[4096];
};
AsyncData async_data;

browser::Picture live_picture;  // the live screen, copied for the page
video::GentleFilter gentle;     // softened flashes, when asked for
bool gentle_on = false;

// The 720 x 400 pictures (R, G, B, 255 in memory), two in turn: frames[shown] is the
// last one rendered, and the next is rendered into the other, so that the
// rows that differ between the two are found without a copy.  drawn_* is
// what frames[shown] was rendered from, for lumo_is_current.
video::Frame frames[2];
int shown = 0;
bool shown_valid = false;             // frames[shown] holds a rendered picture
video::OutputRows source_rows{0, 0};  // the rows the last render changed
video::Screen drawn_screen;
bool drawn_blink = false;
bool drawn_valid = false;  // drawn_* describe frames[shown], the filter settled

video::SharpScaler scaler;            // the picture at the canvas's size
std::vector<uint32_t> scaled;         // its output, then RGBA (empty without one)
bool scaled_holds_shown = false;      // `scaled` is frames[shown] scaled, at this size
video::OutputRows scaled_rows{0, 0};  // what the last lumo_render_scaled changed

// The scaler's layout for the page's GPU path (lumo_scaler_layout).
int32_t layout[12];

bool same_screen(const video::Screen& a, const video::Screen& b) {
  if (a.mode != b.mode || a.bright_background != b.bright_background) return false;
  for (uint32_t i = 0; i < VideoMemorySize; ++i)
    if (a.memory[i] != b.memory[i]) return false;
  return true;
}

// 0x00RRGGBB to the bytes R, G, B, 255 in memory (little-endian words),
// what a canvas's ImageData holds.
void to_rgba(uint32_t* pixels, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    uint32_t px = pixels[i];
    pixels[i] = 0xFF000000u | (px & 0x0000FF00u) | (px >> 16 & 0xFFu) | (px & 0xFFu) << 16;
  }
}

// The show's time at the start of chip sample s, in seconds, for the blink.
double seconds_at(uint64_t s) { return double(s) / 49716.0; }

// The border around the picture in `scaled` (which the scaler leaves 0)
// as opaque black.
void paint_letterbox() {
  const video::PictureRect r = scaler.rect();
  const int w = scaler.width(), h = scaler.height();
  for (int y = 0; y < h; ++y) {
    uint32_t* row = scaled.data() + std::size_t(y) * std::size_t(w);
    bool inside = y >= r.y && y < r.y + r.height;
    for (int x = 0; x < w; ++x)
      if (!inside || x < r.x || x >= r.x + r.width) row[x] = 0xFF000000u;
  }
}

// The rows [first, end) of frame a that differ from frame b.
video::OutputRows differing_rows(const video::Frame& a, const video::Frame& b) {
  const std::size_t row_bytes = std::size_t(video::FrameWidth) * 4;
  auto differs = [&](int y) {
    std::size_t at = std::size_t(y) * video::FrameWidth;
    return std::memcmp(&a.pixels[at], &b.pixels[at], row_bytes) != 0;
  };
  int first = 0, end = video::FrameHeight;
  while (first < end && !differs(first)) ++first;
  while (end > first && !differs(end - 1)) --end;
  return {first, end};
}

// Picture p into the next of the two frames, which becomes frames[shown]:
// rendered, blinking text in the phase of the picture's time, through the
// flash-softening filter when it is on, as the bytes R, G, B, 255 (the
// scaler weighs the four bytes alike, so what it makes of them is what a
// canvas takes).  source_rows are then the rows
// that differ from the frame before (all of them when there was none).
void render_picture(const browser::Picture* p) {
  double seconds = seconds_at(p->sample);
  bool blink = video::blink_phase_at(seconds);
  video::Frame& next = frames[1 - shown];
  video::render_screen(p->screen, blink, next);
  if (gentle_on) gentle.filter(next.pixels, video::FrameWidth * video::FrameHeight, seconds);
  to_rgba(next.pixels, std::size_t(video::FrameWidth) * video::FrameHeight);
  source_rows =
      shown_valid ? differing_rows(next, frames[shown]) : video::OutputRows{0, video::FrameHeight};
  shown = 1 - shown;
  shown_valid = true;
  drawn_screen = p->screen;
  drawn_blink = blink;
  drawn_valid = !gentle_on || gentle.settled();
}

int16_t samples[browser::TakeMax];  // what lumo_take_samples hands out

video::Frame shot;                              // the picture of lumo_shot
uint8_t aspect_chunk[video::AspectChunkBytes];  // lumo_aspect_chunk's bytes

}  // namespace

// Powers the machine on; virtual time when virtual_time is non-zero.
LUMO_EXPORT(lumo_power_on) void lumo_power_on(int virtual_time) {
  browser::power_on();
  browser::set_virtual_time(virtual_time != 0);
}

// Runs the program as DOS would start it, with no argument (so the menu
// asks).  Returns when the machine idles (Asyncify's state is then
// "unwinding"; a call with the state "rewinding" resumes it) and when the
// program has ended.
LUMO_EXPORT(lumo_run) void lumo_run() {
  static const char* const argv[] = {"LUMOTUURI.EXE"};
  program_entry(1, argv);
}

// The save area, emptied (before an unwind) or as it is (for the rewind
// that follows).
LUMO_EXPORT(lumo_async_data_reset) uint32_t lumo_async_data_reset() {
  async_data.next = uint32_t(reinterpret_cast<uintptr_t>(async_data.stack));
  async_data.end =
      uint32_t(reinterpret_cast<uintptr_t>(async_data.stack + sizeof async_data.stack));
  return uint32_t(reinterpret_cast<uintptr_t>(&async_data));
}
LUMO_EXPORT(lumo_async_data) uint32_t lumo_async_data() {
  return uint32_t(reinterpret_cast<uintptr_t>(&async_data));
}

LUMO_EXPORT(lumo_press_key) void lumo_press_key(int code) { browser::press_key(uint8_t(code)); }

// A key's name as the browser gives it (KeyboardEvent.key), written by the
// page into the buffer at lumo_key_name() (zero-terminated), looked up in
// the one key table: its DOS code, 100h more for an extended key, or -1.
namespace {
char key_name[32];
}  // namespace
LUMO_EXPORT(lumo_key_name) uint32_t lumo_key_name() {
  return uint32_t(reinterpret_cast<uintptr_t>(key_name));
}
LUMO_EXPORT(lumo_key_of_name) int lumo_key_of_name() {
  key_name[sizeof key_name - 1] = 0;
  const keys::NamedKey* k = keys::key_of_browser(key_name);
  if (!k) return -1;
  return (k->key.extended ? 0x100 : 0) | k->key.code;
}

// Keys in the keyboard buffer not yet read (at the timer's start: the keys
// given to the menu that it did not read).
LUMO_EXPORT(lumo_key_count) int lumo_key_count() { return int(browser::keys_waiting()); }

// Virtual time on or off from now on (a test's run goes on in virtual time
// after a catch-up).
LUMO_EXPORT(lumo_set_virtual_time) void lumo_set_virtual_time(int on) {
  browser::set_virtual_time(on != 0);
}

LUMO_EXPORT(lumo_grant) void lumo_grant(double until_sample) {
  if (until_sample > 0) browser::grant_until_sample(uint64_t(until_sample));
}

// The chip sample at which the tick now running ends: a grant up to it
// lets the machine raise exactly one more tick.
LUMO_EXPORT(lumo_next_tick_sample) double lumo_next_tick_sample() {
  return double(browser::sound_next_tick_sample(browser::timer_divisor()));
}

// The chip sample at which the current tick began: after a catch-up, where
// the queued samples start.
LUMO_EXPORT(lumo_sound_now) double lumo_sound_now() { return double(browser::sound_now()); }

// 0 before the timer starts, 1 while the show runs, 2 after.
LUMO_EXPORT(lumo_timer_state) int lumo_timer_state() { return int(browser::timer_state()); }
LUMO_EXPORT(lumo_ticks) double lumo_ticks() { return browser::timer_ticks(); }

// --- Seeks: the catch-up and the scout (browser.h) -------------------------------

namespace {
audio::SoundCard::State card_state;  // a sound card's state, as bytes between instances
}  // namespace

// Where a sound card's state is handed over (the page copies it from a
// scout's instance into a seek's), and its size in bytes.
LUMO_EXPORT(lumo_card_state) uint32_t lumo_card_state() {
  return uint32_t(reinterpret_cast<uintptr_t>(&card_state));
}
LUMO_EXPORT(lumo_card_state_size) int lumo_card_state_size() { return int(sizeof card_state); }

// A catch-up to the picture of pass `pass` (right after lumo_power_on),
// taking up the state at lumo_card_state() at pass state_pass when
// state_pass is 0 or more.
LUMO_EXPORT(lumo_catch_up) void lumo_catch_up(double pass, double state_pass) {
  browser::catch_up(int64_t(pass), state_pass >= 0 ? &card_state : nullptr, int64_t(state_pass));
}
LUMO_EXPORT(lumo_catching_up) int lumo_catching_up() { return browser::catching_up() ? 1 : 0; }

// The scout (right after lumo_power_on).  After each idle of reason 3 the
// state it kept is at lumo_card_state(), taken at the tick of the pass
// lumo_scout_state() returns.
LUMO_EXPORT(lumo_scout) void lumo_scout() { browser::scout(); }
LUMO_EXPORT(lumo_scout_state) double lumo_scout_state() {
  int64_t pass = 0;
  card_state = browser::scout_state(pass);
  return double(pass);
}

// --- Pictures ----------------------------------------------------------------

// The picture to show when the audio clock is at chip sample s: the newest
// finished one not newer than s while the show runs, the live screen
// before and after it (the console).
LUMO_EXPORT(lumo_picture_at) uint32_t lumo_picture_at(double s) {
  const browser::Picture* p = nullptr;
  if (browser::timer_state() == browser::Timer::Running)
    p = browser::picture_at(uint64_t(s < 0 ? 0 : s));
  if (!p) {
    browser::copy_screen(live_picture.screen);
    live_picture.ticks = browser::timer_ticks();
    live_picture.sample = browser::sound_now();
    p = &live_picture;
  }
  return uint32_t(reinterpret_cast<uintptr_t>(p));
}

LUMO_EXPORT(lumo_picture_memory) uint32_t lumo_picture_memory(const browser::Picture* p) {
  return uint32_t(reinterpret_cast<uintptr_t>(p->screen.memory));
}
LUMO_EXPORT(lumo_picture_mode) int lumo_picture_mode(const browser::Picture* p) {
  return p->screen.mode;
}
LUMO_EXPORT(lumo_picture_ticks) double lumo_picture_ticks(const browser::Picture* p) {
  return p->ticks;
}
LUMO_EXPORT(lumo_picture_sample) double lumo_picture_sample(const browser::Picture* p) {
  return double(p->sample);
}

// Draws picture p into the 720 x 400 frame (the bytes R, G, B, 255 of each
// pixel) and returns its address; lumo_render_first to
// lumo_render_end are the rows that differ from the picture drawn before
// (all of them for the first), the rows that a copy of the frame made
// then needs anew.  The page's GPU path uploads them and scales on the GPU.
LUMO_EXPORT(lumo_render) uint32_t lumo_render(const browser::Picture* p) {
  render_picture(p);
  scaled_holds_shown = false;
  return uint32_t(reinterpret_cast<uintptr_t>(frames[shown].pixels));
}
LUMO_EXPORT(lumo_render_first) int lumo_render_first() { return source_rows.first; }
LUMO_EXPORT(lumo_render_end) int lumo_render_end() { return source_rows.end; }

// The size of the scaled picture (the canvas's, in device pixels): 1 to
// 7680 by 1 to 4320; 0 for another (nothing changes).  With `output` 0 only
// the scaler's weights are made (lumo_scaler_layout, for the GPU path), and
// no picture of that size is kept in memory; lumo_render_scaled then draws
// nothing.
LUMO_EXPORT(lumo_set_scaled_size) int lumo_set_scaled_size(int width, int height, int output) {
  if (!scaler.set_size(width, height)) return 0;
  if (output)
    scaled.assign(std::size_t(width) * std::size_t(height), 0);
  else
    std::vector<uint32_t>().swap(scaled);
  scaled_holds_shown = false;
  drawn_valid = false;
  return 1;
}

// The scaler's layout at the size set, as 32-bit words: the picture's
// rectangle in the output (x, y, width, height), then for the axis across
// and the axis down each the address of its taps (three words per output
// pixel: first, count, at), their number, the address of its weights
// (16-bit) and their number.  See video::SharpScaler::Axis.
LUMO_EXPORT(lumo_scaler_layout) uint32_t lumo_scaler_layout() {
  video::PictureRect r = scaler.rect();
  video::SharpScaler::Axis axes[2] = {scaler.across(), scaler.down()};
  layout[0] = r.x;
  layout[1] = r.y;
  layout[2] = r.width;
  layout[3] = r.height;
  for (int i = 0; i < 2; ++i) {
    layout[4 + 4 * i] = int32_t(reinterpret_cast<uintptr_t>(axes[i].taps));
    layout[5 + 4 * i] = axes[i].size;
    layout[6 + 4 * i] = int32_t(reinterpret_cast<uintptr_t>(axes[i].weights));
    layout[7 + 4 * i] = axes[i].weight_count;
  }
  return uint32_t(reinterpret_cast<uintptr_t>(layout));
}

// 1 when drawing picture p (lumo_render or lumo_render_scaled) would give
// exactly what the last drawing gave (the same video memory, mode,
// background setting and blink phase, with the flash-softening filter off
// or settled, no new size or filter setting since): the page then leaves
// the canvas as it is.  Most pictures of the scenes without a moving effect
// are such repeats.
LUMO_EXPORT(lumo_is_current) int lumo_is_current(const browser::Picture* p) {
  if (!drawn_valid) return 0;
  bool blink = video::blink_phase_at(seconds_at(p->sample));
  return blink == drawn_blink && same_screen(p->screen, drawn_screen) ? 1 : 0;
}

// Draws picture p as lumo_render does, then scales it sharply to the size
// set (each pixel repeated to the smallest whole multiple that covers it,
// then smoothed down by area averaging, 4:3 letterboxed: the window's
// picture), as RGBA bytes; returns their address (0 without a picture of
// that size).  Only the rows that differ from the last picture scaled are
// scaled anew; the output rows that changed are lumo_scaled_first to
// lumo_scaled_end (all of them after a new size).
LUMO_EXPORT(lumo_render_scaled) uint32_t lumo_render_scaled(const browser::Picture* p) {
  render_picture(p);
  if (scaled.empty()) return 0;
  const uint32_t* pixels = frames[shown].pixels;
  if (scaled_holds_shown) {
    scaled_rows = scaler.scale_rows(pixels, scaled.data(), source_rows.first, source_rows.end);
  } else {
    scaler.scale(pixels, scaled.data());
    scaled_rows = {0, scaler.height()};
    paint_letterbox();
  }
  scaled_holds_shown = true;
  return uint32_t(reinterpret_cast<uintptr_t>(scaled.data()));
}

// Picture p as the program's --shot makes it at `seconds` of the show (the
// blink phase of that time): the 720 x 400 raster, never softened, as the
// bytes R, G, B, 255; returns their address.  What the canvas was drawn
// from is left as it was.  The page saves it as a PNG file ('s').
LUMO_EXPORT(lumo_shot) uint32_t lumo_shot(const browser::Picture* p, double seconds) {
  video::render_screen(p->screen, video::blink_phase_at(seconds), shot);
  to_rgba(shot.pixels, std::size_t(video::FrameWidth) * video::FrameHeight);
  return uint32_t(reinterpret_cast<uintptr_t>(shot.pixels));
}

// The PNG chunk that tells a viewer the raster's pixels are 20:27, as the
// program's PNG files of it say: lumo_aspect_chunk_size() bytes, to go at
// lumo_aspect_chunk_at() of the file's bytes.
LUMO_EXPORT(lumo_aspect_chunk) uint32_t lumo_aspect_chunk() {
  video::png_aspect_chunk(video::PixelAspectWidth, video::PixelAspectHeight, aspect_chunk);
  return uint32_t(reinterpret_cast<uintptr_t>(aspect_chunk));
}
LUMO_EXPORT(lumo_aspect_chunk_size) int lumo_aspect_chunk_size() {
  return int(video::AspectChunkBytes);
}
LUMO_EXPORT(lumo_aspect_chunk_at) int lumo_aspect_chunk_at() { return int(video::AspectChunkAt); }

LUMO_EXPORT(lumo_scaled_first) int lumo_scaled_first() { return scaled_rows.first; }
LUMO_EXPORT(lumo_scaled_end) int lumo_scaled_end() { return scaled_rows.end; }

LUMO_EXPORT(lumo_set_gentle) void lumo_set_gentle(int on) {
  gentle_on = on != 0;
  drawn_valid = false;
}
LUMO_EXPORT(lumo_gentle_settled) int lumo_gentle_settled() {
  return !gentle_on || gentle.settled() ? 1 : 0;
}

// --- Sound -------------------------------------------------------------------

// 1 once the program has written to the chip: at the timer's start, when
// the menu chose music.
LUMO_EXPORT(lumo_chip_written) int lumo_chip_written() { return browser::sound_written() ? 1 : 0; }
LUMO_EXPORT(lumo_generated) double lumo_generated() { return double(browser::sound_generated()); }
LUMO_EXPORT(lumo_dropped) double lumo_dropped() { return double(browser::sound_dropped()); }

// Ends the sound one timer period after the last tick (after the program
// has returned), so that the last tick's writes are heard.
LUMO_EXPORT(lumo_finish_sound) void lumo_finish_sound() {
  browser::sound_finish(browser::timer_divisor());
}

// The oldest queued chip samples, up to browser::TakeMax of them, into
// the buffer at lumo_samples(); returns how many.
LUMO_EXPORT(lumo_take_samples) int lumo_take_samples() {
  return int(browser::sound_take(samples, browser::TakeMax));
}
LUMO_EXPORT(lumo_samples) uint32_t lumo_samples() {
  return uint32_t(reinterpret_cast<uintptr_t>(samples));
}

// The output for an audio context at rate Hz: the chip's own rate as it
// is, any other through the resampler.  False for a rate out of range.
LUMO_EXPORT(lumo_set_output_rate) int lumo_set_output_rate(int rate) {
  return browser::output_open(uint32_t(rate)) ? 1 : 0;
}
// The queued samples at the output rate as floats (full scale 1.0), up to
// browser::OutputMax, into the buffer at lumo_output(); returns how many.
LUMO_EXPORT(lumo_take_output) int lumo_take_output() { return int(browser::output_take()); }
LUMO_EXPORT(lumo_output) uint32_t lumo_output() {
  return uint32_t(reinterpret_cast<uintptr_t>(browser::output_buffer()));
}
