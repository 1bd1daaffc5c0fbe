// Which converter to put between the chip's 49716 Hz and a device: the
// candidates' quality and speed, measured on pure tones.  A tool run by
// hand, not a test:
//
//   bench_resampler
//
// For each converter and each output rate (48000, 44100 Hz):
//   snr 1k / snr 10k: a full-scale tone converted, then fitted with the
//     ideal tone at the output rate; the residual below the tone, in dB.
//   alias: a tone between the output's Nyquist frequency and the chip's
//     (24.5 kHz for 48000, 23 kHz for 44100), which must not come through;
//     its level at the output, in dB.
//   18k: a tone just inside the band for both rates; its level change.
//   Ms/s: million input samples converted per second of CPU.
#include <SDL.h>
#include <samplerate.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "devices/sound/sinc_resampler.h"
#include "tests/sound/tone_fit.h"

namespace {

constexpr double InRate = 49716;

using Converter = std::function<std::vector<float>(const std::vector<float>&, int out_rate)>;

std::vector<float> tone(double hz, std::size_t n, double rate, double amplitude = 0.9) {
  return tone_fit::tone(hz, n, rate, amplitude);
}

using tone_fit::rms_middle;

Converter libsamplerate(int type) {
  return [type](const std::vector<float>& in, int out_rate) {
    double ratio = out_rate / InRate;
    std::vector<float> out(std::size_t(double(in.size()) * ratio) + 64);
    SRC_DATA d{};
    d.data_in = in.data();
    d.input_frames = long(in.size());
    d.data_out = out.data();
    d.output_frames = long(out.size());
    d.src_ratio = ratio;
    src_simple(&d, type, 1);
    out.resize(std::size_t(d.output_frames_gen));
    return out;
  };
}

// Ours (devices/sound), fed in pieces of 1024 as the browser's machine
// feeds it.
std::vector<float> sinc_ours(const std::vector<float>& in, int out_rate) {
  audio::SincResampler r;
  r.open(uint32_t(InRate), uint32_t(out_rate));
  std::vector<float> out;
  float buffer[4096];
  for (std::size_t at = 0; at < in.size(); at += 1024) {
    std::size_t n = std::min<std::size_t>(1024, in.size() - at);
    for (std::size_t k = r.process(in.data() + at, n, buffer, 4096); k > 0;
         k = r.process(in.data(), 0, buffer, 4096))
      out.insert(out.end(), buffer, buffer + k);
  }
  return out;
}

std::vector<float> sdl_stream(const std::vector<float>& in, int out_rate) {
  SDL_AudioStream* s = SDL_NewAudioStream(AUDIO_F32SYS, 1, int(InRate), AUDIO_F32SYS, 1, out_rate);
  SDL_AudioStreamPut(s, in.data(), int(in.size() * sizeof(float)));
  SDL_AudioStreamFlush(s);
  std::vector<float> out(std::size_t(SDL_AudioStreamAvailable(s)) / sizeof(float));
  SDL_AudioStreamGet(s, out.data(), int(out.size() * sizeof(float)));
  SDL_FreeAudioStream(s);
  return out;
}

}  // namespace

int main() {
  SDL_Init(0);
  struct Candidate {
    const char* name;
    Converter convert;
  };
  const Candidate candidates[] = {
      {"libsamplerate sinc best", libsamplerate(SRC_SINC_BEST_QUALITY)},
      {"libsamplerate sinc medium", libsamplerate(SRC_SINC_MEDIUM_QUALITY)},
      {"libsamplerate sinc fastest", libsamplerate(SRC_SINC_FASTEST)},
      {"libsamplerate linear", libsamplerate(SRC_LINEAR)},
      {"SDL2 audio stream", sdl_stream},
      {"ours: Kaiser-windowed sinc", sinc_ours},
  };
  const std::size_t n = 1 << 16;
  std::printf("%-28s %6s %9s %9s %8s %7s %8s\n", "converter", "rate", "snr 1k", "snr 10k", "alias",
              "18k", "Ms/s");
  for (const Candidate& c : candidates) {
    for (int rate : {48000, 44100}) {
      auto snr = [&](double hz) {
        auto [a, r] = tone_fit::fit(c.convert(tone(hz, n, InRate), rate), hz, rate);
        return 20 * std::log10(a / r);
      };
      double alias_hz = rate == 48000 ? 24500 : 23000;
      double alias = 20 * std::log10(rms_middle(c.convert(tone(alias_hz, n, InRate), rate)) /
                                     (0.9 / std::sqrt(2)));
      double band =
          20 *
          std::log10(tone_fit::fit(c.convert(tone(18000, n, InRate), rate), 18000, rate).amplitude /
                     0.9);
      std::vector<float> big = tone(440, 1 << 20, InRate);
      auto t = std::chrono::steady_clock::now();
      std::vector<float> out = c.convert(big, rate);
      double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
      std::printf("%-28s %6d %7.1f dB %7.1f dB %5.1f dB %5.2f dB %8.1f\n", c.name, rate, snr(1000),
                  snr(10000), alias, band, double(big.size()) / secs / 1e6);
    }
  }
  SDL_Quit();
  return 0;
}
