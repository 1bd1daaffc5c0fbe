// resampler.cpp - libsamplerate behind the two interfaces of resampler.h.
#include "program/sound/resampler.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>

namespace audio {

// Converts one second of input at a time (the same samples as one call for
// the whole track: the converter keeps its state between calls), so that
// stopped() is asked about every second of input.
bool resample(const std::vector<int16_t>& in, uint32_t in_rate, uint32_t out_rate,
              std::vector<int16_t>& out, std::string& error, int quality, bool (*stopped)()) {
  // Output frames per input frame: 49716 Hz to 48000 Hz gives about 0.9655.
  double ratio = double(out_rate) / double(in_rate);
  if (!src_is_valid_ratio(ratio)) {
    error =
        "cannot convert " + std::to_string(in_rate) + " Hz to " + std::to_string(out_rate) + " Hz";
    return false;
  }
  // Sized for the whole result up front, rounded up with 16 spare frames, since the loop below
  // never grows it.
  std::vector<float> fin(in.size()), fout(std::size_t(std::ceil(double(in.size()) * ratio)) + 16);
  src_short_to_float_array(in.data(), fin.data(), int(in.size()));
  int e = 0;
  SRC_STATE* state = src_new(quality, 1, &e);
  if (!state) {
    error = std::string("resampling failed: ") + src_strerror(e);
    return false;
  }
  std::size_t used = 0, made = 0;
  for (;;) {
    if (stopped && stopped()) {
      src_delete(state);
      error = "resampling interrupted";
      return false;
    }
    // The last piece is shorter: 120000 samples at 49716 Hz go in as 49716, 49716 and 20568 when
    // each is used up. Input the converter leaves unused is offered again, because used advances
    // only by what it took.
    std::size_t take = std::min<std::size_t>(in_rate, fin.size() - used);
    SRC_DATA d{};
    d.data_in = fin.data() + used;
    d.input_frames = long(take);
    d.data_out = fout.data() + made;
    d.output_frames = long(fout.size() - made);
    d.src_ratio = ratio;
    d.end_of_input = used + take == fin.size();
    if ((e = src_process(state, &d)) != 0) {
      src_delete(state);
      error = std::string("resampling failed: ") + src_strerror(e);
      return false;
    }
    used += std::size_t(d.input_frames_used);
    made += std::size_t(d.output_frames_gen);
    // The end of the input is not the end of the output: the converter still holds a tail, so
    // calls go on with no input until one yields nothing.
    if (d.end_of_input && d.output_frames_gen == 0) break;
    if (made == fout.size()) break;
  }
  src_delete(state);
  out.resize(made);
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Full scale is 32768, so 1.0 has to be limited to 32767, while -1.0 fits as -32768.
    long v = std::lround(double(fout[i]) * 32768.0);
    out[i] = int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
  }
  return true;
}

StreamResampler::~StreamResampler() { close(); }

// Any earlier converter is closed first, so this can be called again. The library keeps this as
// the callback's context, so the object must not move while open.
bool StreamResampler::open(uint32_t in_rate, uint32_t out_rate, int quality,
                           std::function<std::size_t(float*, std::size_t)> fill,
                           std::string& error) {
  close();
  ratio_ = double(out_rate) / double(in_rate);
  fill_ = std::move(fill);
  int e = 0;
  state_ = src_callback_new(&StreamResampler::pull, quality, 1, &e, this);
  if (!state_) {
    error = std::string("resampler: ") + src_strerror(e);
    return false;
  }
  return true;
}

// Hands out input_ itself, not a copy, so the buffer must stay untouched until the converter asks
// again. The count returned is in frames, equal to samples in mono.
long StreamResampler::pull(void* self, float** data) {
  auto* r = static_cast<StreamResampler*>(self);
  *data = r->input_;
  return long(r->fill_(r->input_, sizeof r->input_ / sizeof r->input_[0]));
}

void StreamResampler::read(float* out, std::size_t frames) {
  while (frames > 0) {
    long got = src_callback_read(static_cast<SRC_STATE*>(state_), ratio_, long(frames), out);
    if (got <= 0) {  // cannot happen with a source that never ends; keep the device fed
      for (std::size_t i = 0; i < frames; ++i) out[i] = 0;
      return;
    }
    out += got;
    frames -= std::size_t(got);
  }
}

void StreamResampler::reset() {
  // Drops the converter's history but keeps it open with the same fill_, so old sound does not run
  // into what follows.
  if (state_) src_reset(static_cast<SRC_STATE*>(state_));
}

void StreamResampler::close() {
  if (state_) src_delete(static_cast<SRC_STATE*>(state_));
  // Cleared so that a second close(), as from the destructor, does not delete the state twice.
  state_ = nullptr;
}

}  // namespace audio
