// recorder.cpp - the headless sound recorder.
#include "program/sound/recorder.h"

#include <cmath>

#include "machines/pc/pc.h"
#include "program/files/files.h"
#include "program/sound/resampler.h"
#include "program/sound/wav.h"

namespace audio {

void Recorder::attach() {
  pc::set_opl_write_hook([this](uint8_t reg, uint8_t value) { on_write(reg, value); });
  pc::set_timer_interrupt_hook([this] { on_tick(pc::timer_divisor()); });
}

void Recorder::detach() {
  pc::set_opl_write_hook(nullptr);
  pc::set_timer_interrupt_hook(nullptr);
}

// Generates the samples from the current end up to (not including) sample.
void Recorder::advance_to(uint64_t sample) {
  if (!chip_ready_) {
    opl2::reset(chip_);
    chip_ready_ = true;
  }
  if (sample <= samples_.size()) return;
  std::size_t from = samples_.size();
  samples_.resize(std::size_t(sample));
  opl2::generate(chip_, samples_.data() + from, samples_.size() - from);
  stage_.run(samples_.data() + from, samples_.size() - from);
  volume_.run(samples_.data() + from, samples_.size() - from);
}

void Recorder::on_tick(uint32_t divisor) {
  clock_.tick(divisor);
  ++ticks_;
  advance_to(clock_.sample());
}

void Recorder::on_write(uint8_t reg, uint8_t value) {
  advance_to(clock_.sample());
  opl2::write(chip_, reg, value);
  dro_.add(clock_.milliseconds(), reg, value);
}

void Recorder::finish() { finish(pc::timer_divisor()); }

void Recorder::finish(uint32_t divisor) {
  TickClock end = clock_;
  end.tick(divisor);
  advance_to(end.sample());
  end_ms_ = end.milliseconds();
}

void Recorder::finish_at(double seconds) {
  uint64_t end = uint64_t(std::llround(seconds * opl2::SampleRate));
  advance_to(end);
  if (samples_.size() > end) samples_.resize(std::size_t(end));
  end_ms_ = uint64_t(std::llround(seconds * 1000.0));
}

bool Recorder::wav_file(uint32_t rate, std::vector<uint8_t>& file, std::string& error,
                        bool (*stopped)()) const {
  if (rate == 0 || rate == opl2::SampleRate) {
    file = wav_bytes(samples_, opl2::SampleRate);
    return true;
  }
  std::vector<int16_t> converted;
  if (!resample(samples_, opl2::SampleRate, rate, converted, error, FileQuality, stopped))
    return false;
  file = wav_bytes(converted, rate);
  return true;
}

std::vector<uint8_t> Recorder::dro_file() const { return dro_bytes(dro_, end_ms_); }

bool Recorder::write_wav(const std::string& path, uint32_t rate, std::string& error) const {
  std::vector<uint8_t> file;
  if (!wav_file(rate, file, error)) return false;
  return pc::write_file(path, file.data(), file.size(), error);
}

bool Recorder::write_dro(const std::string& path, std::string& error) const {
  std::vector<uint8_t> file = dro_file();
  return pc::write_file(path, file.data(), file.size(), error);
}

}  // namespace audio
