// dosrec.cpp - LUMO.REC (the DOS program's /R recording) to frame hashes
// and a DRO file, defined exactly as the headless recorder defines them.
//
//   dosrec LUMO.REC [--hashes=FILE] [--dro=FILE]
//
// The recording's records are described in src/machines/dos/record.cpp.
// The picture of frame f is the one the DOS program read back from B800h
// after the pass that processed tick 4f ('F'), or, for the show's last
// pass, the one it took before the shutdown's mode set ('M' followed by
// 'S' with no tick between).  OPL2 writes are stamped with the time of the
// ticks raised before them, counted in timer input cycles as the host's
// recorder counts them (audio::TickClock); the DRO lasts until one more
// period of the final divisor after the last tick.
//
// Exit status: 0; 1 for a recording that is cut short, malformed, or says
// that writes were lost; 2 for a bad command line or unwritable output.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "devices/sound/tick_clock.h"
#include "program/files/files.h"
#include "program/files/image_io.h"
#include "program/sound/dro.h"

namespace {

constexpr size_t PictureBytes = 16384;

struct Reader {
  std::vector<uint8_t> bytes;
  size_t at = 0;
  bool has(size_t n) const { return at + n <= bytes.size(); }
  uint8_t byte() { return bytes[at++]; }
  uint16_t word() {
    uint16_t v = uint16_t(bytes[at] | bytes[at + 1] << 8);
    at += 2;
    return v;
  }
};

int fail(const char* what, size_t at) {
  std::fprintf(stderr, "dosrec: %s at byte %zu of the recording\n", what, at);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string input, hashes_path, dro_path;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--hashes=", 0) == 0)
      hashes_path = a.substr(9);
    else if (a.rfind("--dro=", 0) == 0)
      dro_path = a.substr(6);
    else if (input.empty() && a[0] != '-')
      input = a;
    else {
      std::fprintf(stderr, "usage: dosrec LUMO.REC [--hashes=FILE] [--dro=FILE]\n");
      return 2;
    }
  }
  if (input.empty()) {
    std::fprintf(stderr, "usage: dosrec LUMO.REC [--hashes=FILE] [--dro=FILE]\n");
    return 2;
  }
  Reader r;
  std::FILE* f = std::fopen(input.c_str(), "rb");
  if (!f) {
    std::fprintf(stderr, "dosrec: cannot read %s\n", input.c_str());
    return 2;
  }
  uint8_t chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
    r.bytes.insert(r.bytes.end(), chunk, chunk + n);
  std::fclose(f);

  audio::TickClock clock;
  audio::DroLog dro;
  uint64_t ticks = 0;
  long delivered = -1;
  std::string hashes;
  bool pending = false;  // an 'M' picture since the last tick
  long pending_frame = 0;
  int pending_mode = 0;
  std::string pending_hash;
  bool ended = false;
  uint64_t end_ms = 0;

  auto deliver = [&](long frame, int mode, const std::string& hash) {
    if (frame <= delivered) return;
    delivered = frame;
    char line[96];
    std::snprintf(line, sizeof line, "%ld %d %s\n", frame, mode, hash.c_str());
    hashes += line;
  };

  while (!ended) {
    if (!r.has(1)) return fail("the recording ends without its end record", r.at);
    size_t start = r.at;
    uint8_t kind = r.byte();
    switch (kind) {
      case 'T': {
        if (!r.has(2)) return fail("a cut tick record", start);
        uint16_t d = r.word();
        clock.tick(d == 0 ? 65536u : d);
        ++ticks;
        pending = false;
        break;
      }
      case 'W': {
        if (!r.has(2)) return fail("a cut write record", start);
        uint8_t reg = r.byte(), value = r.byte();
        dro.add(clock.milliseconds(), reg, value);
        break;
      }
      case 'F':
      case 'M': {
        if (!r.has(3 + PictureBytes)) return fail("a cut picture record", start);
        long frame = r.word();
        int mode = r.byte();
        if (ticks == 0 || (ticks - 1) % 4 != 0 || long((ticks - 1) / 4) != frame)
          return fail("a picture whose frame does not follow from the ticks", start);
        std::string hash = video::sha256_hex(r.bytes.data() + r.at, PictureBytes);
        r.at += PictureBytes;
        if (kind == 'F') {
          deliver(frame, mode, hash);
        } else {
          pending = true;
          pending_frame = frame;
          pending_mode = mode;
          pending_hash = hash;
        }
        break;
      }
      case 'S':
        if (pending) deliver(pending_frame, pending_mode, pending_hash);
        pending = false;
        break;
      case 'E': {
        if (!r.has(3)) return fail("a cut end record", start);
        uint16_t d = r.word();
        if (r.byte() != 0) return fail("the DOS program lost records (its buffer was full)", start);
        audio::TickClock end = clock;
        end.tick(d == 0 ? 65536u : d);
        end_ms = end.milliseconds();
        ended = true;
        break;
      }
      default: return fail("an unknown record", start);
    }
  }
  if (r.at != r.bytes.size()) return fail("bytes after the end record", r.at);

  std::string error;
  if (!hashes_path.empty() &&
      !files::write_file(hashes_path, hashes.data(), hashes.size(), error)) {
    std::fprintf(stderr, "dosrec: %s\n", error.c_str());
    return 2;
  }
  if (!dro_path.empty() && !audio::write_dro(dro_path, dro, end_ms, error)) {
    std::fprintf(stderr, "dosrec: %s\n", error.c_str());
    return 2;
  }
  std::printf("%ld frames, %llu ticks, %zu OPL2 writes\n", delivered + 1,
              static_cast<unsigned long long>(ticks), dro.writes.size());
  return 0;
}
