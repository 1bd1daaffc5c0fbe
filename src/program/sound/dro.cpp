// dro.cpp - the DOSBox Raw OPL 2.0 writer.
#include "program/sound/dro.h"

#include "devices/opl2/opl2.h"
#include "program/files/files.h"
#include "program/sound/le_bytes.h"

namespace audio {
namespace {

// Appends the pairs for a wait of ms milliseconds: whole 256 ms units with
// long delays (at most 256 units each), the rest with one short delay.
void put_delay(std::vector<uint8_t>& data, uint64_t ms, uint32_t& pairs) {
  uint64_t units = ms / 256;
  while (units > 0) {
    uint64_t u = units > 256 ? 256 : units;
    data.push_back(DroLongDelay);
    data.push_back(uint8_t(u - 1));
    ++pairs;
    units -= u;
  }
  if (uint64_t rest = ms % 256) {
    data.push_back(DroShortDelay);
    data.push_back(uint8_t(rest - 1));
    ++pairs;
  }
}

}  // namespace

void DroLog::add(uint64_t ms, uint8_t reg, uint8_t value) {
  if (opl2::is_chip_register(reg)) writes.push_back({ms, reg, value});
}

std::vector<uint8_t> dro_bytes(const DroLog& log, uint64_t length_ms) {
  int code_of[256];
  for (int& c : code_of) c = -1;
  std::vector<uint8_t> codemap, data;
  uint32_t pairs = 0;
  uint64_t now = 0;
  for (const DroLog::Write& w : log.writes) {
    if (w.ms > now) {
      put_delay(data, w.ms - now, pairs);
      now = w.ms;
    }
    if (code_of[w.reg] < 0) {
      code_of[w.reg] = int(codemap.size());
      codemap.push_back(w.reg);
    }
    data.push_back(uint8_t(code_of[w.reg]));
    data.push_back(w.value);
    ++pairs;
  }
  if (length_ms > now) put_delay(data, length_ms - now, pairs);

  std::vector<uint8_t> b;
  b.reserve(26 + codemap.size() + data.size());
  for (const char* c = "DBRAWOPL"; *c; ++c) b.push_back(uint8_t(*c));
  put16(b, 2);  // version 2.0
  put16(b, 0);
  put32(b, pairs);
  put32(b, uint32_t(length_ms));
  b.push_back(0);  // hardware: OPL2
  b.push_back(0);  // format: commands and data interleaved
  b.push_back(0);  // compression: none
  b.push_back(DroShortDelay);
  b.push_back(DroLongDelay);
  b.push_back(uint8_t(codemap.size()));
  for (uint8_t c : codemap) b.push_back(c);
  for (uint8_t d : data) b.push_back(d);
  return b;
}

bool write_dro(const std::string& path, const DroLog& log, uint64_t length_ms, std::string& error) {
  std::vector<uint8_t> b = dro_bytes(log, length_ms);
  return files::write_file(path, b.data(), b.size(), error);
}

}  // namespace audio
