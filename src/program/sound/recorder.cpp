// recorder.cpp - the headless sound recorder.
#include "program/sound/recorder.h"

#include <cmath>

#include "devices/pc/pc.h"
#include "program/files/files.h"
#include "program/sound/resampler.h"
#include "program/sound/wav.h"

namespace audio {

// The card is reset before the hooks go in, so the first write or tick meets a ready card. Both
// hooks capture this, so the recorder has to stay alive and in place until detach() clears them.
void Recorder::attach() {
  ready();
  pc::set_opl_write_hook([this](uint8_t reg, uint8_t value) { on_write(reg, value); });
  pc::set_tick_hook([this](uint32_t divisor) { on_tick(divisor); });
}

void Recorder::detach() {
  pc::set_opl_write_hook(nullptr);
  pc::set_tick_hook(nullptr);
}

// The card at power-on with this recorder as its sink, once.
void Recorder::ready() {
  if (card_ready_) return;
  card_.reset();
  card_.set_sink(&Recorder::keep, this);
  card_ready_ = true;
}

// Counts the samples before choosing where they go, so samples_made() covers both those kept and
// those sent on.
void Recorder::keep(void* self, const int16_t* samples, std::size_t count) {
  auto* r = static_cast<Recorder*>(self);
  r->made_ += count;
  if (r->forward_)
    r->forward_(r->forward_context_, samples, count);
  else
    r->samples_.insert(r->samples_.end(), samples, samples + count);
}

void Recorder::on_tick(uint32_t divisor) {
  // A caller may drive this by hand without attach(), so the card is made ready here too; after
  // the first call this does nothing.
  ready();
  ++ticks_;
  card_.tick(divisor);
}

void Recorder::on_write(uint8_t reg, uint8_t value) {
  ready();
  card_.write(reg, value);
  // Logged at the card's tick time, not real time: writes with equal milliseconds get no delay
  // between them in dro_bytes().
  dro_.add(card_.tick_milliseconds(), reg, value);
}

void Recorder::finish() { finish(pc::timer_divisor()); }

void Recorder::finish(uint32_t divisor) {
  ready();
  card_.finish(divisor);
  // Becomes the DRO length, which dro_bytes() pads with a closing delay.
  end_ms_ = card_.next_tick_milliseconds(divisor);
}

void Recorder::finish_at(double seconds) {
  ready();
  // Rounded to the nearest sample: 0.5 s at 49716 Hz ends at sample 24858.
  uint64_t end = uint64_t(std::llround(seconds * opl2::SampleRate));
  card_.advance_to(end);
  // Needed when the run already went past the end. Only kept samples are cut; made_ still counts
  // them.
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
  return files::write_file(path, file.data(), file.size(), error);
}

bool Recorder::write_dro(const std::string& path, std::string& error) const {
  std::vector<uint8_t> file = dro_file();
  return files::write_file(path, file.data(), file.size(), error);
}

}  // namespace audio
