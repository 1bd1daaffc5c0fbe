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

// --- GentleWeight -----------------------------------------------------------

int GentleWeight::recent_flips(double seconds) const {
  int n = 0;
  for (int i = 0; i < std::min(flip_count_, MaxFlipsPerSecond); ++i)
    if (seconds - flips_[i] < 1.0) ++n;
  return n;
}

double GentleWeight::weigh(double y, double seconds) const {
  if (!any_ || !counter_.would_flip(y) || recent_flips(seconds) < MaxFlipsPerSecond) return 1;
  double low, high;
  counter_.open_range(low, high);
  double target = std::clamp(y, low + FlipSwing / 2, high - FlipSwing / 2);
  if (y == last_) return 1;
  return std::clamp((target - last_) / (y - last_), 0.0, 1.0);
}

void GentleWeight::shown(double y, double seconds) {
  if (counter_.feed(y)) flips_[flip_count_++ % MaxFlipsPerSecond] = seconds;
  last_ = y;
  any_ = true;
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
