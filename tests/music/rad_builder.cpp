// rad_builder.cpp - assembling test tunes and recording the chip.
#include "rad_builder.h"

#include "machines/linux/machine.h"
#include "music/replay.h"
#include "music/tune.h"

namespace radtest {

void add_line(std::vector<uint8_t>& pattern, uint8_t line, const std::vector<Entry>& entries,
              bool last) {
  pattern.push_back(uint8_t(line | (last ? 0x80 : 0)));
  for (size_t i = 0; i < entries.size(); i++) {
    const Entry& e = entries[i];
    pattern.push_back(uint8_t(e.channel | (i + 1 == entries.size() ? 0x80 : 0)));
    pattern.push_back(e.note);
    pattern.push_back(e.ie);
    if ((e.ie & 0x0F) != 0) pattern.push_back(e.param);
  }
}

uint32_t order_count_offset(const Tune& tune) {
  uint32_t p = 18;
  if (!tune.description.empty()) p += uint32_t(tune.description.size()) + 1;
  return p + uint32_t(tune.instruments.size()) * 12 + 1;
}

std::vector<uint8_t> build(const Tune& tune) {
  std::vector<uint8_t> out = {'R', 'A', 'D', ' ', 'b', 'y', ' ', 'R',
                              'E', 'A', 'L', 'i', 'T', 'Y', '!', '!'};
  out.push_back(0x10);
  out.push_back(uint8_t(tune.flags | (tune.description.empty() ? 0 : 0x80)));
  if (!tune.description.empty()) {
    out.insert(out.end(), tune.description.begin(), tune.description.end());
    out.push_back(0);
  }
  for (const Instrument& in : tune.instruments) {
    out.push_back(in.number);
    out.insert(out.end(), in.bytes, in.bytes + 11);
  }
  out.push_back(0);
  out.push_back(uint8_t(tune.orders.size()));
  out.insert(out.end(), tune.orders.begin(), tune.orders.end());
  size_t table = out.size();
  out.resize(table + 64, 0);
  for (size_t n = 0; n < tune.patterns.size(); n++) {
    if (tune.patterns[n].empty()) continue;
    out[table + 2 * n] = uint8_t(out.size() & 0xFF);
    out[table + 2 * n + 1] = uint8_t(out.size() >> 8);
    out.insert(out.end(), tune.patterns[n].begin(), tune.patterns[n].end());
  }
  return out;
}

std::vector<Write>& record_chip() {
  static std::vector<Write> writes;
  machine::power_on();
  writes.clear();
  pc::set_opl_write_hook([](uint8_t reg, uint8_t value) { writes.push_back({reg, value}); });
  return writes;
}

}  // namespace radtest
