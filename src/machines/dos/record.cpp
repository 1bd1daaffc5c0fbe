// record.cpp - virtual time on real DOS, and the recording it makes.
//
// Under /R and /B the hardware timer is never reprogrammed and vector 8 is
// never changed: the service is attached to a simulated interrupt that
// each key test of the main loop raises once (flags pushed, interrupts off,
// a far call of the same entry a real IRQ 0 would take).  So every pass of
// the main loop processes exactly one tick and draws once, as the host's
// --headless run does, whatever the speed of the machine.
//
// LUMO.REC (/R) is a stream of records, little-endian:
//   'T' d16          a simulated timer interrupt is raised; d16 is the
//                    timer divisor then (0 meaning 65536)
//   'W' reg value    an OPL2 register write (address at 388h, data at 389h)
//   'F' f16 mode     + 16384 bytes read back from B800h: the picture of
//                    frame f, taken at the key test after the pass that
//                    processed tick 4f
//   'M' f16 mode     + 16384 bytes: the same right before a BIOS mode set;
//                    it is frame f's picture only if the timer is given
//                    back ('S') before the next 'T' (the show's last pass
//                    ends with the shutdown's mode set, not a key test)
//   'S'              vector 8 given back
//   'E' d16 lost     the end: the divisor then, and 1 when writes were
//                    lost because the buffer was full inside the service
// tools/dosrec turns it into the host's --hashes lines and a DRO file.
//
// Under /H the key test that delivers a listed frame holds it (see dos.h).
//
// LUMO.BEN (/B) holds, for each scene of the show, its frames, the passes
// they took and the time-of-day counts (18.2065 Hz, the untouched hardware
// timer) that passed meanwhile.
#include "boundary/machine.h"
#include "machines/dos/dos.h"

namespace dos {
namespace {

constexpr uint16_t PictureBytes = 0x4000;  // all of B800h's 16 KB
constexpr uint16_t AdapterSegment = 0xB800;
constexpr uint16_t BufferBytes = 1024;  // room for a replay tick's 153 writes and more
constexpr uint16_t FlushAt = 512;       // key tests empty the buffer from here up
constexpr uint32_t NoFrame = 0xFFFFFFFF;

uint16_t record_file;
uint8_t buffer[BufferBytes];
uint16_t buffered;
bool lost;                     // a record did not fit inside the service
bool in_service;               // a simulated interrupt is running
bool attached;                 // the service holds the simulated vector 8
uint32_t ticks;                // simulated interrupts raised
uint32_t delivered = NoFrame;  // the last frame whose picture was written

// The simulated timer's divisor, decoded as the 8253 takes it: control
// word 36h (channel 0, low byte then high byte) then the two bytes.
uint32_t divisor = 65536;
uint8_t access = 3;  // 1 low byte only, 2 high byte only, 3 low then high
bool expect_high;
uint8_t low_byte;

// The far address of the timer entry, for the simulated interrupt's call.
uint32_t entry_far;

void flush() {
  if (buffered && !write_file(record_file, buffer, buffered)) lost = true;
  buffered = 0;
}

// Appends a record; inside the service (where DOS must not be called) a
// full buffer loses it, which the 'E' record reports.
void put(const uint8_t* bytes, uint16_t count) {
  if (run != Run::Record) return;
  if (buffered + count > BufferBytes) {
    if (in_service) {
      lost = true;
      return;
    }
    flush();
  }
  for (uint16_t i = 0; i < count; ++i) buffer[buffered++] = bytes[i];
}

void put_picture(uint8_t kind, uint32_t frame) {
  if (run != Run::Record) return;
  uint8_t head[4] = {kind, uint8_t(frame), uint8_t(frame >> 8), bios_video_mode()};
  put(head, sizeof head);
  flush();
  if (!write_far(record_file, AdapterSegment, 0, PictureBytes)) lost = true;
}

// The frame whose picture the adapter holds after the pass that processed
// the last raised tick, or NoFrame when that tick was not a frame's.
uint32_t frame_just_drawn() {
  if (ticks == 0 || (ticks - 1) % 4 != 0) return NoFrame;
  return (ticks - 1) / 4;
}

// --- /B: the time each scene's passes took ---------------------------------

// The first frame of each scene, and the end of the show.
constexpr uint16_t SceneStarts[] = {0, 575, 965, 1150, 1538, 1730, 1952, 2292};
constexpr uint8_t Scenes = sizeof SceneStarts / sizeof SceneStarts[0] - 1;
uint32_t scene_bios_start[Scenes + 1];
uint32_t scene_ticks_start[Scenes + 1];
uint8_t scenes_begun;

void bench_frame(uint32_t frame) {
  while (scenes_begun <= Scenes && frame >= SceneStarts[scenes_begun]) {
    scene_bios_start[scenes_begun] = bios_ticks();
    scene_ticks_start[scenes_begun] = ticks;
    ++scenes_begun;
  }
}

void write_bench() {
  uint32_t now = bios_ticks();
  for (uint8_t s = scenes_begun; s <= Scenes; ++s) {
    scene_bios_start[s] = now;
    scene_ticks_start[s] = ticks;
  }
  uint16_t file = create_file("LUMO.BEN");
  if (!file) return;
  char line[64];
  for (uint8_t s = 0; s < Scenes; ++s) {
    uint16_t n = 0;
    put_number(line, n, SceneStarts[s]);
    line[n++] = ' ';
    put_number(line, n, SceneStarts[s + 1] - 1);
    line[n++] = ' ';
    put_number(line, n, scene_ticks_start[s + 1] - scene_ticks_start[s]);
    line[n++] = ' ';
    put_number(line, n, scene_bios_start[s + 1] - scene_bios_start[s]);
    line[n++] = '\r';
    line[n++] = '\n';
    write_file(file, line, n);
  }
  close_file(file);
}

// --- /H: a frame's picture held --------------------------------------------

uint8_t holds_done;

// Writes the marker LUMOHn.MRK and waits for a key (int 16h, function 00h,
// which takes it from the BIOS's buffer, so the show never sees it).
void hold(uint8_t n) {
  char name[] = "LUMOH0.MRK";
  name[5] = char('0' + n);
  uint16_t file = create_file(name);
  if (file) close_file(file);
  uint16_t ax = 0x0000;
  asm volatile("int $0x16" : "+a"(ax) : : "cc", "memory");
}

void hold_frame(uint32_t frame) {
  if (holds_done < hold_count && frame == hold_frames[holds_done]) {
    ++holds_done;
    hold(holds_done);
  }
}

}  // namespace

uint16_t hold_frames[HoldFrames];
uint8_t hold_count;

bool begin_virtual_run() {
  entry_far =
      uint32_t(dos_psp_segment) << 16 | uint32_t(reinterpret_cast<uintptr_t>(dos_timer_entry));
  if (run != Run::Record) return true;
  record_file = create_file("LUMO.REC");
  if (!record_file) {
    const char text[] = "LUMO: cannot create LUMO.REC\r\n";
    write_stdout(text, sizeof text - 1);
    return false;
  }
  return true;
}

void virtual_key_test() {
  if (!attached) return;
  uint32_t frame = frame_just_drawn();
  if (frame != NoFrame && (delivered == NoFrame || frame > delivered)) {
    delivered = frame;
    put_picture('F', frame);
    if (run == Run::Bench) bench_frame(frame);
    if (run == Run::Hold) hold_frame(frame);
  }
  if (buffered >= FlushAt) flush();
  uint16_t d = uint16_t(divisor);
  uint8_t tick[3] = {'T', uint8_t(d), uint8_t(d >> 8)};
  put(tick, sizeof tick);
  ++ticks;
  in_service = true;
  asm volatile("pushfw\n\tcli\n\tlcallw *%0" : : "m"(entry_far) : "memory", "cc");
  in_service = false;
}

void virtual_timer_port(uint16_t port, uint8_t value) {
  if (port == 0x43) {
    if ((value >> 6) == 0 && ((value >> 4) & 3) != 0) {
      access = (value >> 4) & 3;
      expect_high = false;
    }
    return;
  }
  if (port != 0x40) return;  // 20h: no simulated interrupt waits for its end
  uint32_t d;
  if (access == 3) {
    if (!expect_high) {
      low_byte = value;
      expect_high = true;
      return;
    }
    expect_high = false;
    d = low_byte | uint32_t(value) << 8;
  } else if (access == 1) {
    d = value;
  } else {
    d = uint32_t(value) << 8;
  }
  divisor = d == 0 ? 65536 : d;
}

void virtual_opl_write(uint8_t reg, uint8_t value) {
  uint8_t write[3] = {'W', reg, value};
  put(write, sizeof write);
}

void virtual_mode_set_coming() {
  if (!attached) return;
  uint32_t frame = frame_just_drawn();
  if (frame != NoFrame && (delivered == NoFrame || frame > delivered)) put_picture('M', frame);
}

void virtual_timer_attached(bool on) {
  attached = on;
  if (!on) {
    uint8_t stop = 'S';
    put(&stop, 1);
  }
}

void end_virtual_run() {
  if (run == Run::Hold) return;
  if (run == Run::Bench) {
    write_bench();
    return;
  }
  uint16_t d = uint16_t(divisor);
  uint8_t end[4] = {'E', uint8_t(d), uint8_t(d >> 8), uint8_t(lost ? 1 : 0)};
  put(end, sizeof end);
  flush();
  if (lost) {
    // The flag is in the record already written, unless the last flush
    // failed too; say so on the console as well.
    const char text[] = "LUMO: LUMO.REC is incomplete\r\n";
    write_stdout(text, sizeof text - 1);
  }
  close_file(record_file);
}

}  // namespace dos
