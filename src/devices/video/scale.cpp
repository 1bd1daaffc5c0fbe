// scale.cpp - the sharp scaler: weights from exact integer overlaps, then
// one pass across each source row and one pass down the output rows.
#include "devices/video/scale.h"

#include <cstring>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace video {

// The weights of one output pixel sum to this (8 bits of fraction).
constexpr int WeightOne = 256;

PictureRect picture_rect(int width, int height) {
  if (width == FrameWidth && height == FrameHeight) return {0, 0, width, height};
  int w = width, h = width * 3 / 4;
  if (h > height) {
    h = height;
    w = height * 4 / 3;
  }
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  return {(width - w) / 2, (height - h) / 2, w, h};
}

// Weights along one axis from `source` pixels to `target` pixels.  The
// picture is first repeated m = ceil(target / source) times, so it is
// source * m pixels long; output pixel i then covers [i, i + 1) * source *
// m / target of it.  Measured in 1/target of a repeated pixel, both the
// output pixel's footprint and each source pixel's run are whole numbers,
// so the overlaps are exact; each weight is its overlap in 1/256 of the
// footprint, rounded, and the largest absorbs what the rounding lost or
// added (where that would take it below 0, the largest left gives a unit
// at a time), so that the weights of every output pixel sum to exactly 256.
void SharpScaler::make_taps(int source, int target, std::vector<Taps>& taps,
                            std::vector<uint16_t>& weights) {
  const int64_t m = (target + source - 1) / source;
  const int64_t footprint = int64_t(source) * m;  // of one output pixel
  const int64_t run = m * target;                 // of one source pixel
  taps.clear();
  weights.clear();
  for (int64_t i = 0; i < target; ++i) {
    int64_t start = i * footprint, end = start + footprint;
    Taps t{int(start / run), 0, int(weights.size())};
    int largest = t.at, sum = 0;
    for (int64_t s = t.first; s * run < end; ++s) {
      int64_t from = s * run > start ? s * run : start;
      int64_t to = (s + 1) * run < end ? (s + 1) * run : end;
      int w = int(((to - from) * WeightOne + footprint / 2) / footprint);
      weights.push_back(uint16_t(w));
      if (w > weights[size_t(largest)]) largest = int(weights.size()) - 1;
      sum += w;
      ++t.count;
    }
    if (weights[size_t(largest)] + WeightOne - sum >= 0) {
      weights[size_t(largest)] = uint16_t(weights[size_t(largest)] + WeightOne - sum);
    } else {
      // Many small overlaps (a picture far smaller than the raster) can
      // round up by more than the largest weight: the excess is taken a
      // unit at a time from the largest weight left, so that none goes
      // below 0.
      for (; sum > WeightOne; --sum) {
        int most = t.at;
        for (int k = t.at; k < t.at + t.count; ++k)
          if (weights[size_t(k)] > weights[size_t(most)]) most = k;
        --weights[size_t(most)];
      }
    }
    // Trailing taps that rounded to nothing are dropped (they would read
    // past the last source pixel at the far edge for nothing).
    while (t.count > 1 && weights[size_t(t.at + t.count - 1)] == 0) {
      --t.count;
      weights.pop_back();
    }
    taps.push_back(t);
  }
}

bool SharpScaler::set_size(int width, int height) {
  if (width < 1 || height < 1 || width > MaxScaledWidth || height > MaxScaledHeight) return false;
  width_ = width;
  height_ = height;
  rect_ = picture_rect(width, height);
  make_taps(FrameWidth, rect_.width, across_, across_weights_);
  make_taps(FrameHeight, rect_.height, down_, down_weights_);
  repeat_only_ = true;
  for (const Taps& t : across_) repeat_only_ = repeat_only_ && t.count == 1;
  make_pairs();
  rows_.assign(size_t(FrameHeight) * size_t(rect_.width), 0);
  return true;
}

// The pairs across, where every output pixel has one or two taps: always
// when the picture is at least 720 pixels wide (an output pixel then
// covers at most one source pixel's run of repeated pixels, so it meets
// at most two of them), never much below.  A pixel of one tap becomes the
// pair (p, p) with weights 256 and 0, which gives p exactly.
void SharpScaler::make_pairs() {
  pairs_ = true;
  for (const Taps& t : across_) pairs_ = pairs_ && t.count <= 2;
  if (!pairs_ || repeat_only_) return;
  const size_t n = size_t(rect_.width);
  pair_first_.resize(n);
  pair_weights_.resize(n * 4);
  pair_a_.resize(n);
  pair_b_.resize(n);
  pair_whole_ = 0;
  for (size_t x = 0; x < n; ++x) {
    const Taps& t = across_[x];
    pair_first_[x] = t.first;
    if (t.first + 1 < FrameWidth) pair_whole_ = x + 1;
    uint16_t w = t.count == 2 ? across_weights_[size_t(t.at)] : uint16_t(WeightOne);
    for (size_t c = 0; c < 4; ++c) pair_weights_[4 * x + c] = w;
  }
}

// The two byte mixes of the scaler: to[i] = (a[i] * wa + b[i] * wb + 128)
// / 256 for i below n, with wa + wb = 256, so that every sum fits 16 bits
// (at most 255 * 256 + 128).  mix_pairs has a weight per byte (wa = w[i]),
// mix_rows one for the whole row.  Both work in blocks of 16 bytes: in
// WebAssembly with its 128-bit vectors written out (what the compiler makes
// of the plain loop is half as fast), elsewhere as loops of a fixed length,
// which compilers make vector code of even at their cheapest setting; the
// rest one by one.  The same bytes every way.
static inline uint8_t mix(uint8_t a, uint8_t b, uint16_t wa, uint16_t wb) {
  return uint8_t((uint16_t(a * wa + b * wb) + 128u) >> 8);
}

#if defined(__wasm_simd128__)
// Sixteen mixes: bytes x and y, the weights of their low and high eight.
static inline v128_t mix16(v128_t x, v128_t y, v128_t wx_low, v128_t wx_high, v128_t wy_low,
                           v128_t wy_high) {
  const v128_t half = wasm_i16x8_splat(128);
  v128_t low = wasm_i16x8_add(wasm_i16x8_mul(wasm_u16x8_extend_low_u8x16(x), wx_low),
                              wasm_i16x8_mul(wasm_u16x8_extend_low_u8x16(y), wy_low));
  v128_t high = wasm_i16x8_add(wasm_i16x8_mul(wasm_u16x8_extend_high_u8x16(x), wx_high),
                               wasm_i16x8_mul(wasm_u16x8_extend_high_u8x16(y), wy_high));
  low = wasm_u16x8_shr(wasm_i16x8_add(low, half), 8);
  high = wasm_u16x8_shr(wasm_i16x8_add(high, half), 8);
  return wasm_u8x16_narrow_i16x8(low, high);
}
#endif

static void mix_pairs(const uint8_t* __restrict a, const uint8_t* __restrict b,
                      const uint16_t* __restrict w, uint8_t* __restrict to, size_t n) {
  size_t i = 0;
#if defined(__wasm_simd128__)
  const v128_t one = wasm_i16x8_splat(WeightOne);
  for (; i + 16 <= n; i += 16) {
    v128_t w_low = wasm_v128_load(w + i), w_high = wasm_v128_load(w + i + 8);
    v128_t r = mix16(wasm_v128_load(a + i), wasm_v128_load(b + i), w_low, w_high,
                     wasm_i16x8_sub(one, w_low), wasm_i16x8_sub(one, w_high));
    wasm_v128_store(to + i, r);
  }
#else
  for (; i + 16 <= n; i += 16)
    for (size_t k = i; k < i + 16; ++k) to[k] = mix(a[k], b[k], w[k], uint16_t(WeightOne - w[k]));
#endif
  for (; i < n; ++i) to[i] = mix(a[i], b[i], w[i], uint16_t(WeightOne - w[i]));
}

static void mix_rows(const uint8_t* __restrict a, const uint8_t* __restrict b, uint16_t wa,
                     uint16_t wb, uint8_t* __restrict to, size_t n) {
  size_t i = 0;
#if defined(__wasm_simd128__)
  const v128_t va = wasm_i16x8_splat(int16_t(wa)), vb = wasm_i16x8_splat(int16_t(wb));
  for (; i + 16 <= n; i += 16)
    wasm_v128_store(to + i, mix16(wasm_v128_load(a + i), wasm_v128_load(b + i), va, va, vb, vb));
#else
  for (; i + 16 <= n; i += 16)
    for (size_t k = i; k < i + 16; ++k) to[k] = mix(a[k], b[k], wa, wb);
#endif
  for (; i < n; ++i) to[i] = mix(a[i], b[i], wa, wb);
}

// One source row across to rect_.width pixels.
//
// In pairs (every size at least 720 wide): the two source pixels of each
// output pixel are gathered into two rows, and then mixed byte by byte over
// the whole row.  This is the arithmetic of the general case below,
// channel by channel, and so the same bytes.
//
// Otherwise, per output pixel: bytes 0 and 2 are weighted together in one
// word and bytes 1 and 3 in another (with weights summing to 256 no
// channel's sum reaches the next channel's bits), and a pixel of one tap
// (weight 256) is its source pixel as it is.
void SharpScaler::scale_row(const uint32_t* source_row, uint32_t* out) {
  if (repeat_only_) {
    for (int x = 0; x < rect_.width; ++x) out[x] = source_row[across_[size_t(x)].first];
    return;
  }
  if (pairs_) {
    const size_t n = size_t(rect_.width);
    // Both pixels in one 8-byte load where the second is in the row (a
    // pixel of one tap takes it too, with weight 0); the last ones alone.
    size_t x = 0;
    for (; x < pair_whole_; ++x) {
      uint64_t both;
      std::memcpy(&both, source_row + pair_first_[x], sizeof both);
      pair_a_[x] = uint32_t(both);
      pair_b_[x] = uint32_t(both >> 32);
    }
    for (; x < n; ++x) pair_a_[x] = pair_b_[x] = source_row[pair_first_[x]];
    mix_pairs(reinterpret_cast<const uint8_t*>(pair_a_.data()),
              reinterpret_cast<const uint8_t*>(pair_b_.data()), pair_weights_.data(),
              reinterpret_cast<uint8_t*>(out), n * 4);
    return;
  }
  for (int x = 0; x < rect_.width; ++x) {
    const Taps& t = across_[size_t(x)];
    const uint32_t* p = source_row + t.first;
    if (t.count == 1) {
      out[x] = p[0];  // what the sums below give for weight 256
      continue;
    }
    const uint16_t* w = &across_weights_[size_t(t.at)];
    uint32_t even = 0x00800080u, odd = 0x00800080u;  // one half each, for rounding
    for (int k = 0; k < t.count; ++k) {
      even += (p[k] & 0x00FF00FFu) * w[k];
      odd += (p[k] >> 8 & 0x00FF00FFu) * w[k];
    }
    out[x] = (even >> 8 & 0x00FF00FFu) | (odd & 0xFF00FF00u);
  }
}

// Down, output rows [first, end) of the picture's rectangle: each is a
// weighted sum of scaled rows, byte by byte (the four bytes of a pixel are
// independent channels), in 16-bit sums: one row copied, two mixed by
// mix_rows, more (a picture smaller than the raster) summed row by row.
void SharpScaler::scale_down(uint32_t* out, int first, int end) const {
  const size_t row_bytes = size_t(rect_.width) * 4;
  uint16_t sums[MaxScaledWidth * 4];
  for (int y = first; y < end; ++y) {
    const Taps& t = down_[size_t(y)];
    const uint16_t* w = &down_weights_[size_t(t.at)];
    uint8_t* to =
        reinterpret_cast<uint8_t*>(out + size_t(rect_.y + y) * size_t(width_) + size_t(rect_.x));
    auto row = [&](int k) {
      return reinterpret_cast<const uint8_t*>(&rows_[size_t(t.first + k) * size_t(rect_.width)]);
    };
    if (t.count == 1) {
      std::memcpy(to, row(0), row_bytes);
    } else if (t.count == 2) {
      mix_rows(row(0), row(1), w[0], w[1], to, row_bytes);
    } else {
      for (size_t i = 0; i < row_bytes; ++i) sums[i] = 128;
      for (int k = 0; k < t.count; ++k) {
        const uint8_t* r = row(k);
        const uint16_t wk = w[k];
        for (size_t i = 0; i < row_bytes; ++i) sums[i] = uint16_t(sums[i] + r[i] * wk);
      }
      for (size_t i = 0; i < row_bytes; ++i) to[i] = uint8_t(sums[i] >> 8);
    }
  }
}

void SharpScaler::scale(const uint32_t* picture, uint32_t* out) {
  for (int y = 0; y < FrameHeight; ++y)
    scale_row(picture + size_t(y) * FrameWidth, &rows_[size_t(y) * size_t(rect_.width)]);
  if (rect_.width != width_ || rect_.height != height_)
    std::memset(out, 0, size_t(width_) * size_t(height_) * 4);
  scale_down(out, 0, rect_.height);
}

// The output rows that read a changed source row are a band: each output
// row's taps start no earlier than the row above's, so the rows whose taps
// reach into [first, end) follow one another.
OutputRows SharpScaler::scale_rows(const uint32_t* picture, uint32_t* out, int first, int end) {
  if (first < 0) first = 0;
  if (end > FrameHeight) end = FrameHeight;
  if (first >= end) return {rect_.y, rect_.y};
  for (int y = first; y < end; ++y)
    scale_row(picture + size_t(y) * FrameWidth, &rows_[size_t(y) * size_t(rect_.width)]);
  int from = 0;
  while (from < rect_.height && down_[size_t(from)].first + down_[size_t(from)].count <= first)
    ++from;
  int to = from;
  while (to < rect_.height && down_[size_t(to)].first < end) ++to;
  scale_down(out, from, to);
  return {rect_.y + from, rect_.y + to};
}

}  // namespace video
