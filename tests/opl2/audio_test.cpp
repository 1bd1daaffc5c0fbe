// The sound output: tick positions on the sample grid, the recorder on the
// machine's hooks, the card's output stage, and the WAV and DRO files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "devices/sound/output_stage.h"
#include "devices/sound/tick_clock.h"
#include "machines/linux/machine.h"
#include "measure.h"
#include "program/sound/dro.h"
#include "program/sound/recorder.h"
#include "program/sound/wav.h"

using namespace measure;

namespace {

constexpr uint32_t ShowDivisor = 16384;

std::string temp_path(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("lumo_opl2_") + name)).string();
}

std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

uint32_t le32(const std::vector<uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& b, std::size_t at) {
  return uint16_t(b[at] | b[at + 1] << 8);
}

// Every tick of the show falls on floor(ticks * 16384 * 49716 / 1193182):
// periods of 682 or 683 samples (682.67 on average) that never drift.
TEST(TickClock, TicksFallOnExactSamplePositions) {
  audio::TickClock clock;
  uint64_t previous = 0;
  for (uint64_t n = 1; n <= 9164; ++n) {  // 2291 frames of four ticks
    clock.tick(ShowDivisor);
    uint64_t s = clock.sample();
    ASSERT_EQ(s, n * 16384 * 49716 / 1193182) << n;
    ASSERT_TRUE(s - previous == 682 || s - previous == 683) << n;
    previous = s;
  }
  EXPECT_EQ(clock.milliseconds(), 9164ull * 16384 * 1000 / 1193182);  // 125834 ms
  EXPECT_EQ(clock.sample_after(ShowDivisor), 9165ull * 16384 * 49716 / 1193182);
}

// A vector-8 handler that keys a note on at one chosen tick, as the replay
// does from the timer service, and acknowledges the interrupt controller.
uint64_t handler_ticks = 0;
uint64_t key_on_tick = 0;
void note_handler() {
  if (handler_ticks == key_on_tick) {
    port_out(0x388, 0x23);
    port_out(0x389, 0x21);
    port_out(0x388, 0x63);
    port_out(0x389, 0xF0);
    port_out(0x388, 0x40);  // the modulator silent
    port_out(0x389, 0x3F);
    port_out(0x388, 0xA0);
    port_out(0x389, 0x41);
    port_out(0x388, 0xB0);
    port_out(0x389, 0x32);
  }
  ++handler_ticks;
  port_out(0x20, 0x20);
}

class RecorderOnTheMachine : public testing::TestWithParam<uint64_t> {};

// A write made in the handler of tick n sounds from the first sample of
// tick n: before it the output is exactly 0, right after it the note is
// there.  The recorder is attached to the machine's hooks and the ticks are
// raised as the headless frontend raises them.
TEST_P(RecorderOnTheMachine, AHandlersWriteSoundsAtItsTick) {
  uint64_t n = GetParam();
  machine::power_on();
  audio::Recorder recorder;
  recorder.attach();
  handler_ticks = 0;
  key_on_tick = n;
  dos_set_vector(8, note_handler);
  port_out(0x43, 0x36);  // channel 0, low then high byte
  port_out(0x40, 0x00);
  port_out(0x40, 0x40);  // divisor 4000h
  for (uint64_t i = 0; i < n + 10; ++i) machine::raise_timer_interrupt();
  recorder.finish();
  recorder.detach();
  dos_set_vector(8, pc::bios_timer_handler());

  const std::vector<int16_t>& x = recorder.samples();
  uint64_t start = (n + 1) * 16384 * 49716 / 1193182;  // handler n runs at the end of period n + 1
  ASSERT_EQ(x.size(), (n + 11) * 16384 * 49716 / 1193182);
  for (uint64_t i = 0; i < start; ++i) ASSERT_EQ(x[i], 0) << i;
  int peak = 0;
  for (uint64_t i = start; i < start + 100; ++i) peak = std::max(peak, std::abs(int(x[i])));
  EXPECT_GT(peak, 3000);
  EXPECT_EQ(recorder.ticks(), n + 10);
}

INSTANTIATE_TEST_SUITE_P(Ticks, RecorderOnTheMachine, testing::Values(0, 1, 7, 250));

// The card's coupling: a tone passes unchanged in level; a constant level
// (a stopped chip) decays to exactly 0.
TEST(OutputStage, PassesTonesAndRemovesConstantLevels) {
  opl2::Chip chip;
  power_up(chip);
  carrier_tone(chip, 577, 4, 1);  // 437.7 Hz
  std::vector<int16_t> x = run(chip, 16384), y = x;
  audio::OutputStage stage;
  stage.run(y.data(), y.size());
  std::vector<int16_t> tail_x(x.begin() + 8192, x.end()), tail_y(y.begin() + 8192, y.end());
  EXPECT_NEAR(decibels(rms(tail_y), rms(tail_x)), 0.0, 0.05);

  std::vector<int16_t> level(2 * opl2::SampleRate, 3000);
  audio::OutputStage dc;
  dc.run(level.data(), level.size());
  EXPECT_GT(level[0], 2900);
  EXPECT_EQ(level.back(), 0);
}

// After the reset sequence (0 into 20h..F5h) the chip stops with whatever
// level each operator had; out of the card that is silence: exactly 0
// within two seconds, and 0 from then on.
TEST(OutputStage, SilentAfterTheResetSequence) {
  audio::Recorder rec;
  for (int c = 0; c < 9; ++c) {
    rec.on_write(op_reg(0x20, opl2::carrier_of(c)), 0x21);
    rec.on_write(op_reg(0x60, opl2::carrier_of(c)), 0xF4);
    rec.on_write(op_reg(0x60, opl2::modulator_of(c)), 0xF4);
    rec.on_write(uint8_t(0xA0 + c), uint8_t(40 * c));
    rec.on_write(uint8_t(0xB0 + c), 0x31);
  }
  for (int i = 0; i < 20; ++i) rec.on_tick(ShowDivisor);
  for (int r = 0x20; r <= 0xF5; ++r) rec.on_write(uint8_t(r), 0);
  std::size_t reset_at = rec.samples().size();
  for (int i = 0; i < 218; ++i) rec.on_tick(ShowDivisor);  // 3 s
  const std::vector<int16_t>& x = rec.samples();
  EXPECT_GT(rms(std::vector<int16_t>(x.begin(), x.begin() + reset_at)), 1000.0);
  for (std::size_t i = reset_at + 2 * opl2::SampleRate; i < x.size(); ++i) ASSERT_EQ(x[i], 0) << i;
}

// The WAV file: RIFF header for 16-bit mono PCM at the chip's rate, then the
// samples; at another rate the tone keeps its pitch and the length scales.
TEST(Wav, HeaderSamplesAndConvertedRate) {
  audio::Recorder rec;
  for (auto [reg, value] :
       {std::pair{0x23, 0x21}, {0x63, 0xF0}, {0x40, 0x3F}, {0xA0, 0x41}, {0xB0, 0x32}})
    rec.on_write(uint8_t(reg), uint8_t(value));
  for (int i = 0; i < 73; ++i) rec.on_tick(ShowDivisor);  // about a second
  rec.finish(ShowDivisor);
  std::string error, path = temp_path("tone.wav"), path44 = temp_path("tone44.wav");
  ASSERT_TRUE(rec.write_wav(path, 0, error)) << error;
  ASSERT_TRUE(rec.write_wav(path44, 44100, error)) << error;

  std::vector<uint8_t> b = read_file(path);
  ASSERT_EQ(b.size(), 44 + 2 * rec.samples().size());
  EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
  EXPECT_EQ(le32(b, 4), b.size() - 8);
  EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(le16(b, 20), 1);       // PCM
  EXPECT_EQ(le16(b, 22), 1);       // mono
  EXPECT_EQ(le32(b, 24), 49716u);  // rate
  EXPECT_EQ(le16(b, 34), 16);      // bits
  EXPECT_EQ(std::memcmp(b.data() + 36, "data", 4), 0);
  for (std::size_t i = 0; i < rec.samples().size(); ++i)
    ASSERT_EQ(int16_t(le16(b, 44 + 2 * i)), rec.samples()[i]) << i;

  std::vector<uint8_t> c = read_file(path44);
  EXPECT_EQ(le32(c, 24), 44100u);
  std::vector<int16_t> y((c.size() - 44) / 2);
  for (std::size_t i = 0; i < y.size(); ++i) y[i] = int16_t(le16(c, 44 + 2 * i));
  EXPECT_NEAR(double(y.size()), double(rec.samples().size()) * 44100.0 / 49716.0, 2.0);
  // Zero crossings count at the converted rate: scale the chip-rate result.
  double f_chip = zero_crossing_frequency(rec.samples());
  double f_44 = zero_crossing_frequency(y) * 44100.0 / 49716.0;
  EXPECT_NEAR(f_44, f_chip, f_chip * 0.001);
  std::remove(path.c_str());
  std::remove(path44.c_str());
}

uint64_t le64(const std::vector<uint8_t>& b, std::size_t at) {
  return le32(b, at) | uint64_t(le32(b, at + 4)) << 32;
}

// The sizes of a plain WAV are 32 bits: the longest sound it holds is a
// plain WAV, one sample more is RF64, whose ds64 chunk holds the sizes (the
// 32-bit ones then all ones).  86,400 s at the chip's rate is RF64.
TEST(Wav, Rf64WhereThe32BitSizesEnd) {
  const uint64_t longest = audio::MaxPlainWavDataBytes / 2;
  std::vector<uint8_t> plain = audio::wav_header(49716, longest);
  ASSERT_EQ(plain.size(), 44u);
  EXPECT_EQ(std::memcmp(plain.data(), "RIFF", 4), 0);
  EXPECT_EQ(le32(plain, 4), 36 + 2 * longest);
  EXPECT_EQ(le32(plain, 40), 2 * longest);

  for (uint64_t samples : {longest + 1, uint64_t(86400) * 49716}) {
    std::vector<uint8_t> h = audio::wav_header(49716, samples);
    ASSERT_EQ(h.size(), 80u) << samples;
    EXPECT_EQ(std::memcmp(h.data(), "RF64", 4), 0);
    EXPECT_EQ(le32(h, 4), 0xFFFFFFFFu);
    EXPECT_EQ(std::memcmp(h.data() + 8, "WAVEds64", 8), 0);
    EXPECT_EQ(le32(h, 16), 28u);
    EXPECT_EQ(le64(h, 20), 72 + 2 * samples);  // RIFF's size: all after its own field
    EXPECT_EQ(le64(h, 28), 2 * samples);       // the data's
    EXPECT_EQ(le64(h, 36), samples);           // sample frames
    EXPECT_EQ(le32(h, 44), 0u);                // no table
    EXPECT_EQ(std::memcmp(h.data() + 48, "fmt ", 4), 0);
    EXPECT_EQ(le32(h, 60), 49716u);
    EXPECT_EQ(std::memcmp(h.data() + 72, "data", 4), 0);
    EXPECT_EQ(le32(h, 76), 0xFFFFFFFFu);
  }
}

// The DRO file decodes back to the writes that the chip received, each at
// its millisecond; registers the chip does not have are left out.
TEST(Dro, DecodesBackToTheWriteStream) {
  audio::DroLog log;
  const audio::DroLog::Write stream[] = {{0, 0x01, 0x20},    {0, 0x20, 0x01},   {0, 0xB0, 0x31},
                                         {13, 0xA0, 0x44},   {300, 0xB0, 0x11}, {300, 0x20, 0x02},
                                         {70000, 0xBD, 0xC0}};
  for (const auto& w : stream) log.add(w.ms, w.reg, w.value);
  log.add(70000, 0x36, 0x55);  // not a register of the chip
  log.add(70000, 0xF6, 0x55);
  std::vector<uint8_t> b = audio::dro_bytes(log, 70500);

  ASSERT_GE(b.size(), 26u);
  EXPECT_EQ(std::memcmp(b.data(), "DBRAWOPL", 8), 0);
  EXPECT_EQ(le16(b, 8), 2);
  EXPECT_EQ(le16(b, 10), 0);
  EXPECT_EQ(le32(b, 16), 70500u);
  EXPECT_EQ(b[20], 0);  // OPL2
  EXPECT_EQ(b[21], 0);
  EXPECT_EQ(b[22], 0);
  uint8_t short_code = b[23], long_code = b[24], map_length = b[25];
  ASSERT_EQ(map_length, 5);  // 01h, 20h, B0h, A0h, BDh
  const uint8_t* map = b.data() + 26;
  std::size_t pos = 26 + map_length;
  EXPECT_EQ((b.size() - pos) / 2, le32(b, 12));

  std::vector<audio::DroLog::Write> decoded;
  uint64_t now = 0;
  for (; pos + 1 < b.size(); pos += 2) {
    uint8_t code = b[pos], value = b[pos + 1];
    if (code == short_code) {
      now += value + 1u;
    } else if (code == long_code) {
      now += (value + 1u) * 256;
    } else {
      ASSERT_LT(code, map_length);
      decoded.push_back({now, map[code], value});
    }
  }
  EXPECT_EQ(now, 70500u);
  ASSERT_EQ(decoded.size(), std::size(stream));
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    EXPECT_EQ(decoded[i].ms, stream[i].ms) << i;
    EXPECT_EQ(decoded[i].reg, stream[i].reg) << i;
    EXPECT_EQ(decoded[i].value, stream[i].value) << i;
  }
}

// The recorder's DRO carries the ticks' times: a write in the handler of
// tick n is at floor(n * 16384 * 1000 / 1193182) ms.
TEST(Dro, RecorderTimesWritesByTheirTicks) {
  audio::Recorder rec;
  rec.on_write(0x20, 0x01);
  for (int i = 0; i < 100; ++i) rec.on_tick(ShowDivisor);
  rec.on_write(0x20, 0x02);
  rec.finish(ShowDivisor);
  std::string error, path = temp_path("ticks.dro");
  ASSERT_TRUE(rec.write_dro(path, error)) << error;
  std::vector<uint8_t> b = read_file(path);
  std::remove(path.c_str());
  ASSERT_EQ(b[25], 1);  // one register
  // pairs: write, long delay 256, short delay to 1373 ms, write, delay to the end.
  EXPECT_EQ(le32(b, 16), 101u * 16384 * 1000 / 1193182);
  std::size_t pos = 27;
  uint64_t now = 0, second = 0;
  for (; pos + 1 < b.size(); pos += 2) {
    if (b[pos] == b[23])
      now += b[pos + 1] + 1u;
    else if (b[pos] == b[24])
      now += (b[pos + 1] + 1u) * 256;
    else if (b[pos + 1] == 0x02)
      second = now;
  }
  EXPECT_EQ(second, 100u * 16384 * 1000 / 1193182);
}

}  // namespace
