// wav.h - writing sound as a RIFF WAVE file: 16-bit PCM, mono; as RF64 (EBU
// Tech 3306, the same file with 64-bit sizes) where the sound is too long
// for the 32-bit sizes of a plain WAV (4 GiB of samples: 43,196 s at the
// chip's rate, 5,592 s at 384 kHz).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace files {
class Output;
}

namespace audio {

// The bytes of a plain WAV's sizes can count up to this many bytes of
// samples (its RIFF size, 36 bytes more, must fit 32 bits too).
constexpr uint64_t MaxPlainWavDataBytes = 0xFFFFFFFFull - 36;

// The header of a file of `samples` samples at rate Hz, which the samples
// follow: 44 bytes (RIFF), or 80 (RF64: its ds64 chunk holds the sizes,
// the 32-bit ones are all ones) where the samples would not fit.
std::vector<uint8_t> wav_header(uint32_t rate, uint64_t samples);

// The whole file for samples at rate Hz.
std::vector<uint8_t> wav_bytes(const std::vector<int16_t>& samples, uint32_t rate);

// Writes samples at rate Hz to path (files::write_file: whole or not at all).  False with a
// one-line reason in error when the file cannot be written.
bool write_wav(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate,
               std::string& error);

// A WAV file written as its sound is made, in constant memory, for a
// sound whose length is known before it starts (a tune played for its
// seconds): the header first, then the first in_samples samples given at
// in_rate (those after them are not heard), converted to out_rate as
// resample() converts a whole track (one second of input at a time: the
// same samples), and exactly `samples` of them at out_rate in the end (a
// converter's few samples more cut, or fewer made up with silence).
//
//   WavStream wav;
//   wav.open(out, 49716, 44100, seconds * 49716, seconds * 44100, error);
//   wav.add(samples, n);                 // as they come, at in_rate
//   wav.finish(error, stopped);          // the rest; out is then whole
class WavStream {
 public:
  WavStream() = default;
  WavStream(const WavStream&) = delete;
  WavStream& operator=(const WavStream&) = delete;
  ~WavStream();

  // Writes the header to out (open already).  False with a reason when
  // the rates cannot be converted.
  bool open(files::Output& out, uint32_t in_rate, uint32_t out_rate, uint64_t in_samples,
            uint64_t samples, std::string& error);
  // Samples at in_rate.  A failed write is out's to report at its commit.
  void add(const int16_t* samples, std::size_t count);
  // The conversion's end and the samples still due.  False with a reason
  // when the conversion fails or stopped (if given) says so.
  bool finish(std::string& error, bool (*stopped)() = nullptr);

 private:
  bool convert(bool last, std::string& error);
  void put(const float* samples, std::size_t count);
  void put(const int16_t* samples, std::size_t count);

  files::Output* out_ = nullptr;
  uint32_t in_rate_ = 0;
  double ratio_ = 1.0;
  uint64_t input_due_ = 0;               // input samples still taken
  uint64_t due_ = 0;                     // samples still to write
  void* converter_ = nullptr;            // libsamplerate's state, or null at one rate
  std::vector<float> held_, converted_;  // a second of input; its output
  std::vector<uint8_t> bytes_;
  bool failed_ = false;
  std::string error_;
};

}  // namespace audio
