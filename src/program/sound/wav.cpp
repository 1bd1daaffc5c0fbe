// wav.cpp - the RIFF WAVE writer: a 44-byte header (RIFF, "fmt " chunk of
// 16 bytes for PCM, "data" chunk) or the 80 bytes of RF64 (a "ds64" chunk
// of 64-bit sizes first), and the samples, all little-endian.
#include "program/sound/wav.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>

#include "program/files/files.h"
#include "program/files/output.h"
#include "program/sound/le_bytes.h"
#include "program/sound/resampler.h"

namespace audio {
namespace {

void put64(std::vector<uint8_t>& b, uint64_t v) {
  put32(b, uint32_t(v));
  put32(b, uint32_t(v >> 32));
}

// The sizes of RF64's RIFF and data chunks, all ones: "see ds64".
constexpr uint32_t SeeDs64 = 0xFFFFFFFF;
// The ds64 chunk's size: RIFF size, data size and sample count (64 bits
// each) and the length of its table of other chunks' sizes (none).
constexpr uint32_t Ds64Bytes = 28;
// Input samples, and bytes of output, converted or written at once.
constexpr std::size_t BytesAtOnce = 1 << 16;

// A float sample of the converter (full scale 1.0) as 16 bits, as
// resample() rounds and limits it.
int16_t to_16_bits(float f) {
  long v = std::lround(double(f) * 32768.0);
  return int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

}  // namespace

std::vector<uint8_t> wav_header(uint32_t rate, uint64_t samples) {
  uint64_t data_bytes = samples * 2;
  bool rf64 = data_bytes > MaxPlainWavDataBytes;
  std::vector<uint8_t> b;
  put_tag(b, rf64 ? "RF64" : "RIFF");
  // RIFF's size counts what follows it: "WAVE", the chunks, the samples.
  uint64_t riff_bytes = 4 + (rf64 ? 8 + Ds64Bytes : 0) + 8 + 16 + 8 + data_bytes;
  put32(b, rf64 ? SeeDs64 : uint32_t(riff_bytes));
  put_tag(b, "WAVE");
  if (rf64) {
    put_tag(b, "ds64");
    put32(b, Ds64Bytes);
    put64(b, riff_bytes);
    put64(b, data_bytes);
    put64(b, samples);  // sample frames: one channel
    put32(b, 0);        // no table
  }
  put_tag(b, "fmt ");
  put32(b, 16);        // chunk size
  put16(b, 1);         // PCM
  put16(b, 1);         // channels
  put32(b, rate);      // samples per second
  put32(b, rate * 2);  // bytes per second
  put16(b, 2);         // bytes per frame
  put16(b, 16);        // bits per sample
  put_tag(b, "data");
  put32(b, rf64 ? SeeDs64 : uint32_t(data_bytes));
  return b;
}

std::vector<uint8_t> wav_bytes(const std::vector<int16_t>& samples, uint32_t rate) {
  std::vector<uint8_t> b = wav_header(rate, samples.size());
  b.reserve(b.size() + samples.size() * 2);
  for (int16_t s : samples) put16(b, uint16_t(s));
  return b;
}

bool write_wav(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate,
               std::string& error) {
  std::vector<uint8_t> b = wav_bytes(samples, rate);
  return files::write_file(path, b.data(), b.size(), error);
}

WavStream::~WavStream() {
  if (converter_) src_delete(static_cast<SRC_STATE*>(converter_));
}

bool WavStream::open(files::Output& out, uint32_t in_rate, uint32_t out_rate, uint64_t in_samples,
                     uint64_t samples, std::string& error) {
  out_ = &out;
  in_rate_ = in_rate;
  input_due_ = in_samples;
  due_ = samples;
  ratio_ = double(out_rate) / double(in_rate);
  if (out_rate != in_rate) {
    if (!src_is_valid_ratio(ratio_)) {
      error = "cannot convert " + std::to_string(in_rate) + " Hz to " + std::to_string(out_rate) +
              " Hz";
      return false;
    }
    int e = 0;
    converter_ = src_new(FileQuality, 1, &e);
    if (!converter_) {
      error = std::string("resampling failed: ") + src_strerror(e);
      return false;
    }
  }
  std::vector<uint8_t> header = wav_header(out_rate, samples);
  out.write(header.data(), header.size());
  return true;
}

// Puts samples into the file, as many as are still due.
void WavStream::put(const int16_t* samples, std::size_t count) {
  count = std::size_t(std::min<uint64_t>(count, due_));
  due_ -= count;
  for (std::size_t i = 0; i < count; ++i) {
    put16(bytes_, uint16_t(samples[i]));
    if (bytes_.size() >= BytesAtOnce) {
      out_->write(bytes_.data(), bytes_.size());
      bytes_.clear();
    }
  }
}

void WavStream::put(const float* samples, std::size_t count) {
  int16_t piece[1024];
  while (count > 0) {
    std::size_t n = std::min(count, sizeof piece / sizeof piece[0]);
    for (std::size_t i = 0; i < n; ++i) piece[i] = to_16_bits(samples[i]);
    put(piece, n);
    samples += n;
    count -= n;
  }
}

// A second of input is converted once the next one begins (or at the
// end, as the last): so the converter sees the same pieces, the last one
// marked, as resample() gives it, and makes the same samples.
void WavStream::add(const int16_t* samples, std::size_t count) {
  count = std::size_t(std::min<uint64_t>(count, input_due_));
  input_due_ -= count;
  if (!converter_) {
    put(samples, count);
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (held_.size() == in_rate_ && !convert(false, error_)) failed_ = true;
    held_.push_back(float(samples[i]) / 32768.0f);
  }
}

bool WavStream::convert(bool last, std::string& error) {
  if (failed_) return false;
  converted_.resize(std::size_t(std::ceil(double(held_.size()) * ratio_)) + 64);
  std::size_t used = 0;
  for (;;) {
    SRC_DATA d{};
    d.data_in = held_.data() + used;
    d.input_frames = long(held_.size() - used);
    d.data_out = converted_.data();
    d.output_frames = long(converted_.size());
    d.src_ratio = ratio_;
    d.end_of_input = last;
    if (int e = src_process(static_cast<SRC_STATE*>(converter_), &d)) {
      error = std::string("resampling failed: ") + src_strerror(e);
      return false;
    }
    used += std::size_t(d.input_frames_used);
    put(converted_.data(), std::size_t(d.output_frames_gen));
    // All input taken and, at the end, nothing more to flush.
    if (used == held_.size() && (!last || d.output_frames_gen == 0)) break;
  }
  held_.clear();
  return true;
}

bool WavStream::finish(std::string& error, bool (*stopped)()) {
  if (failed_) {
    error = error_;
    return false;
  }
  if (stopped && stopped()) {
    error = "resampling interrupted";
    return false;
  }
  if (converter_ && !convert(true, error)) return false;
  // What the converter did not make: silence, so that the file holds the
  // length its header says.
  const int16_t silence[256] = {};
  while (due_ > 0) put(silence, sizeof silence / sizeof silence[0]);
  if (!bytes_.empty()) out_->write(bytes_.data(), bytes_.size());
  bytes_.clear();
  return true;
}

}  // namespace audio
