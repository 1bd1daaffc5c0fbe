// program.h - register programs for comparing the synthesiser with the
// reference chip: register writes placed on the chip's sample grid, rendered
// through either, sample for sample.  Shared by the reference tests and the
// benchmarks that race the two.
//
//   reference::Program p = {{0, 0x20, 0x01}, {0, 0xB0, 0x32}, {1000, 0xA0, 0x80}};
//   std::vector<int16_t> ours = reference::render_chip(p, 4000);
//   std::vector<int16_t> model = reference::render_model(p, 4000);
//   reference::Difference d = reference::compare(ours, model);   // d.count, d.first
//
// The reference is the Nuked OPL3 model that Debian's libadplug carries (a
// model checked against the chip's die), driven only through its reset,
// register write and sample calls, in its power-on OPL2 mode.  What it gives
// is taken from its right output advanced by one sample: measured on small
// programs, that output repeats a sample late what the model's left one
// gives, and the left one hears a write from the very next sample, as the
// synthesiser does.  (The left output is not used: on channels 6-8 it
// differs from the right one in that mode.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct _opl3_chip;  // the model's state, defined by the library

namespace reference {

// The reference model as a device: writes and samples, from its power-on
// state.  Its samples come one late (the right output): the first sample
// that hears a write is the second one generated after it.  render_model
// puts them in place; this is for timing it.
class Model {
 public:
  Model();
  ~Model();
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;
  void write(uint8_t reg, uint8_t value);
  void generate(int16_t* out, std::size_t count);

 private:
  std::unique_ptr<_opl3_chip> chip_;
};

// A register write, heard from the sample with that index on (made after
// the sample before it and before this one).
struct Write {
  uint32_t sample;
  uint8_t reg, value;
};

// Writes in order of their samples; writes of one sample in the order made.
using Program = std::vector<Write>;

// The first count samples of program through the synthesiser, from reset.
std::vector<int16_t> render_chip(const Program& program, uint32_t count);

// The same through the reference model.
std::vector<int16_t> render_model(const Program& program, uint32_t count);

// The writes of program that reach channel c (0..8) and nothing else: its
// two operators' registers, its A0h, B0h and C0h, and the registers of the
// whole chip (01h, 08h, BDh).  The writes to every other channel are left
// out, so that channel c sounds alone.
Program channel_part(const Program& program, int c);

// Where two renderings differ: the number of samples that differ and the
// first of them (-1 when none), over the shorter length.
struct Difference {
  uint64_t count;
  int64_t first;
};
Difference compare(const std::vector<int16_t>& a, const std::vector<int16_t>& b);

}  // namespace reference
