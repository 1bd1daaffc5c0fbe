// gentle.cpp - the flip counter, the weight of a new picture, and the
// blend in linear light.
#include "devices/video/gentle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace video {
namespace {

// Rec. 709 (and sRGB) weights of linear red, green and blue in luminance.
constexpr double RedWeight = 0.2126, GreenWeight = 0.7152, BlueWeight = 0.0722;

// Steps of the table from linear light back to 8-bit sRGB: fine enough that
// the darkest sRGB steps (1/255 is 0.0003 in linear light) stay apart.
constexpr int LinearSteps = 16384;

// Values beyond any luminance, for the open ends of a range.
constexpr double Below = -1.0, Above = 2.0;

// sRGB's transfer function, both ways (IEC 61966-2-1).
double decode_srgb(double v) {
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double encode_srgb(double l) {
  return l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
}

struct Tables {
  float linear[256];              // an 8-bit sRGB value in linear light
  float luminance[3][256];        // ... times the weight of red, green, blue
  uint8_t srgb[LinearSteps + 1];  // linear light i / LinearSteps as 8-bit sRGB
  Tables() {
    const double weights[3] = {RedWeight, GreenWeight, BlueWeight};
    for (int v = 0; v < 256; ++v) {
      linear[v] = float(decode_srgb(v / 255.0));
      for (int c = 0; c < 3; ++c) luminance[c][v] = float(weights[c] * decode_srgb(v / 255.0));
    }
    for (int i = 0; i <= LinearSteps; ++i)
      srgb[i] = uint8_t(std::lround(255.0 * encode_srgb(double(i) / LinearSteps)));
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

// One channel of mix_linear: 8-bit sRGB from a to b, a part t of the way.
uint8_t mix_channel(const Tables& k, int a, int b, float t) {
  if (a == b) return uint8_t(a);
  float l = k.linear[a] + t * (k.linear[b] - k.linear[a]);
  return k.srgb[int(l * LinearSteps + 0.5f)];
}

}  // namespace

double relative_luminance(uint32_t rgb) {
  const Tables& k = tables();
  return double(k.luminance[0][rgb >> 16 & 0xFF]) + k.luminance[1][rgb >> 8 & 0xFF] +
         k.luminance[2][rgb & 0xFF];
}

double mean_luminance(const uint32_t* pixels, std::size_t count) {
  if (count == 0) return 0;
  const Tables& k = tables();
  double sum = 0;
  // Rows of at most 1024 pixels in float, their sums in double.
  for (std::size_t at = 0; at < count;) {
    std::size_t end = std::min(count, at + 1024);
    float part = 0;
    for (; at < end; ++at) {
      uint32_t p = pixels[at];
      part +=
          k.luminance[0][p >> 16 & 0xFF] + k.luminance[1][p >> 8 & 0xFF] + k.luminance[2][p & 0xFF];
    }
    sum += part;
  }
  return sum / double(count);
}

uint32_t mix_linear(uint32_t from, uint32_t to, double t) {
  if (t <= 0) return from;
  if (t >= 1) return to;
  const Tables& k = tables();
  float f = float(t);
  uint32_t out = 0;
  for (int shift = 16; shift >= 0; shift -= 8)
    out |= uint32_t(mix_channel(k, int(from >> shift & 0xFF), int(to >> shift & 0xFF), f)) << shift;
  return out;
}

// --- FlipCounter ------------------------------------------------------------

void FlipCounter::open_range(double& low, double& high) const {
  if (!started_) {
    low = Below;
    high = Above;
  } else if (direction_ > 0) {
    low = high_ - FlipSwing;
    high = Above;
  } else if (direction_ < 0) {
    low = Below;
    high = low_ + FlipSwing;
  } else {
    low = high_ - FlipSwing;
    high = low_ + FlipSwing;
  }
}

bool FlipCounter::would_flip(double y) const {
  if (!started_) return false;
  bool rise = y - low_ >= FlipSwing, fall = high_ - y >= FlipSwing;
  if (direction_ > 0) return fall;
  if (direction_ < 0) return rise;
  return rise || fall;
}

bool FlipCounter::feed(double y) {
  if (!started_) {
    started_ = true;
    low_ = high_ = y;
    return false;
  }
  bool rise = y - low_ >= FlipSwing, fall = high_ - y >= FlipSwing;
  if (rise && direction_ <= 0) {
    direction_ = 1;
    high_ = y;
    return true;
  }
  if (fall && direction_ >= 0) {
    direction_ = -1;
    low_ = y;
    return true;
  }
  low_ = std::min(low_, y);
  high_ = std::max(high_, y);
  return false;
}

// --- Spans of samples -------------------------------------------------------

namespace {

// The flips a counter started at samples[k] finds in samples[k+1..n) whose
// times are before samples[k+1].seconds + span; the counter as it is then.
int flips_from(const FlipSample* samples, std::size_t n, std::size_t k, double span,
               FlipCounter& counter) {
  counter = FlipCounter{};
  counter.feed(samples[k].y);
  int flips = 0;
  for (std::size_t j = k + 1; j < n && samples[j].seconds - samples[k + 1].seconds < span; ++j)
    flips += counter.feed(samples[j].y);
  return flips;
}

}  // namespace

int most_flips(const FlipSample* samples, std::size_t n, double span, double* start) {
  int most = 0;
  if (start) *start = 0;
  for (std::size_t k = 0; k + 1 < n; ++k) {
    FlipCounter counter;
    int flips = flips_from(samples, n, k, span, counter);
    if (flips > most) {
      most = flips;
      if (start) *start = samples[k + 1].seconds;
    }
  }
  return most;
}

// --- GentleWeight -----------------------------------------------------------

// Every span that would hold the new picture is a counter started at a
// recent picture; where one has counted MaxFlipsPerSecond already and the
// new mean would flip it, the mean is kept inside its open range.
double GentleWeight::weigh(double y, double seconds) const {
  std::size_t n = recent_.size();
  if (n == 0) return 1;
  double low = Below, high = Above;
  bool limited = false;
  for (std::size_t k = 0; k < n; ++k) {
    // The span from recent_[k + 1] (or from the new picture itself when k
    // is the last) must reach `seconds`.
    if (k + 1 < n && seconds - recent_[k + 1].seconds >= GentleSpan) continue;
    FlipCounter counter;
    int flips = flips_from(recent_.data(), n, k, GentleSpan, counter);
    if (flips < MaxFlipsPerSecond || !counter.would_flip(y)) continue;
    double l, h;
    counter.open_range(l, h);
    low = std::max(low, l);
    high = std::min(high, h);
    limited = true;
  }
  double last = recent_.back().y;
  if (!limited || y == last) return 1;
  double target = std::clamp(y, low + FlipSwing / 2, high - FlipSwing / 2);
  if (low + FlipSwing / 2 > high - FlipSwing / 2) target = last;  // no room: stay
  return std::clamp((target - last) / (y - last), 0.0, 1.0);
}

void GentleWeight::shown(double y, double seconds) {
  recent_.push_back(FlipSample{y, seconds});
  // The first sample is needed while the one after it starts a span that
  // a later picture can fall in.
  std::size_t drop = 0;
  while (drop + 1 < recent_.size() && seconds - recent_[drop + 1].seconds >= GentleSpan) ++drop;
  recent_.erase(recent_.begin(), recent_.begin() + std::ptrdiff_t(drop));
}

// --- GentleFilter -----------------------------------------------------------

void GentleFilter::filter(uint32_t* pixels, std::size_t count, double seconds) {
  if (count != count_ || !shown_) {
    shown_ = std::make_unique<uint32_t[]>(count);
    count_ = count;
    weight_ = GentleWeight{};
  }
  double y = mean_luminance(pixels, count);
  double t = weight_.weigh(y, seconds);
  settled_ = t >= 1;
  if (!settled_) {
    for (std::size_t i = 0; i < count; ++i) pixels[i] = mix_linear(shown_[i], pixels[i], t);
    y = mean_luminance(pixels, count);
  }
  weight_.shown(y, seconds);
  std::memcpy(shown_.get(), pixels, count * sizeof *pixels);
}

}  // namespace video
