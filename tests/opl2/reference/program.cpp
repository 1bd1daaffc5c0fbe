// program.cpp - rendering register programs through the synthesiser and the
// reference model.
#include "tests/opl2/reference/program.h"

#include <memory>

#include "devices/opl2/opl2.h"

// The model's declarations: a C library, so its names are unmangled.
extern "C" {
#include <adplug/nukedopl.h>
}

namespace reference {

std::vector<int16_t> render_chip(const Program& program, uint32_t count) {
  std::vector<int16_t> out(count);
  opl2::Chip chip;
  opl2::reset(chip);
  std::size_t next = 0;
  uint32_t done = 0;
  while (done < count) {
    while (next < program.size() && program[next].sample <= done) {
      opl2::write(chip, program[next].reg, program[next].value);
      ++next;
    }
    uint32_t end =
        next < program.size() && program[next].sample < count ? program[next].sample : count;
    opl2::generate(chip, out.data() + done, end - done);
    done = end;
  }
  return out;
}

Model::Model() : chip_(std::make_unique<opl3_chip>()) { OPL3_Reset(chip_.get(), opl2::SampleRate); }

Model::~Model() = default;

void Model::write(uint8_t reg, uint8_t value) { OPL3_WriteReg(chip_.get(), reg, value); }

void Model::generate(int16_t* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    Bit16s stereo[2];
    OPL3_Generate(chip_.get(), stereo);
    out[i] = stereo[1];
  }
}

// The model's sample k (from 0) gives sample k - 1 of the synthesiser's
// count; so the writes for sample k go in before it, and sample k + 1 gives
// it.
std::vector<int16_t> render_model(const Program& program, uint32_t count) {
  std::vector<int16_t> out(std::size_t(count) + 1);
  Model model;
  std::size_t next = 0;
  for (uint32_t k = 0; k <= count;) {
    while (next < program.size() && program[next].sample <= k) {
      model.write(program[next].reg, program[next].value);
      ++next;
    }
    uint32_t end =
        next < program.size() && program[next].sample <= count ? program[next].sample : count + 1;
    model.generate(out.data() + k, end - k);
    k = end;
  }
  out.erase(out.begin());
  return out;
}

namespace {

// The channel (0..8) that register reg belongs to, -1 for the registers of
// the whole chip, -2 for an operator or channel address that names none.
int channel_of_register(uint8_t reg) {
  if ((reg >= 0x20 && reg < 0xA0) || reg >= 0xE0) {
    int n = opl2::operator_index(reg & 0x1F);
    return n < 0 ? -2 : (n / 6) * 3 + n % 3;
  }
  if (reg >= 0xA0 && reg < 0xD0) return (reg & 0x0F) < 9 ? reg & 0x0F : -2;
  return -1;
}

}  // namespace

Program channel_part(const Program& program, int c) {
  Program part;
  for (const Write& w : program) {
    int owner = channel_of_register(w.reg);
    if (owner == -1 || owner == c) part.push_back(w);
  }
  return part;
}

Difference compare(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  Difference d = {0, -1};
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    if (d.first < 0) d.first = int64_t(i);
    ++d.count;
  }
  return d;
}

}  // namespace reference
