// scale.h - the adapter's 720 x 400 picture at 4:3 in a frame of any size,
// scaled sharply: each pixel repeated to the smallest whole multiple that
// covers the target, then that large picture smoothed down to the target by
// area averaging.  Edges stay crisp at every size, and no pixel of the
// picture is ever dropped or doubled unevenly.
//
//   video::SharpScaler scaler;
//   if (!scaler.set_size(1440, 1080)) ...       // once per size
//   scaler.scale(frame.pixels, out);             // out: 1440 * 1080 pixels
//   OutputRows r = scaler.scale_rows(next.pixels, out, 100, 140);
//                                                // only rows 100..139 changed
//
// Where the picture goes in the output (picture_rect): the largest 4:3
// rectangle centred in it, the rest black, as the window letterboxes it;
// the output size 720 x 400 itself is the one exception, the picture copied
// unscaled, pixel for pixel, for whoever wants the raw raster (its pixels
// are then 20:27 as wide as tall: see PixelAspectWidth/Height).
//
// Arithmetic: per pixel and channel, weights in 1/256, first across (one
// rounding), then down (a second rounding); every weight set sums to 256
// exactly, so a region of one colour keeps that colour exactly.  The four
// bytes of a pixel are four channels, weighted alike, whatever they hold
// (0x00RRGGBB stays 0x00RRGGBB; the page's R, G, B, 255 stays that).  The
// same picture and size give the same bytes on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices/video/render.h"

namespace video {

// The shape of one pixel of the 720 x 400 picture shown at 4:3: as wide as
// 20 units when it is 27 units tall ((4/3) / (720/400) = 20/27).
constexpr int PixelAspectWidth = 20;
constexpr int PixelAspectHeight = 27;

// The largest output the scaler takes (8K), in pixels each way.
constexpr int MaxScaledWidth = 7680;
constexpr int MaxScaledHeight = 4320;

// Where the picture lands inside an output of width x height.
struct PictureRect {
  int x, y, width, height;
};

// A band of output rows, [first, end); empty when first == end.
struct OutputRows {
  int first, end;
};
PictureRect picture_rect(int width, int height);

class SharpScaler {
 public:
  // Prepares the weights for an output of width x height pixels (1 to
  // MaxScaledWidth and 1 to MaxScaledHeight; false otherwise, unchanged).
  bool set_size(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  // Scales a 720 x 400 picture (0x00RRGGBB, or any four channels) into
  // out, width * height pixels, row by row.  The border around the picture
  // is 0 (black, and transparent in a fourth channel).
  void scale(const uint32_t* picture, uint32_t* out);

  // The same as scale() for a picture that differs from the one this
  // scaler scaled last (by scale() or scale_rows(), at this size, into this
  // same out, untouched since) only in its rows [first, end) (0 <= first <=
  // end <= 400): only those rows are scaled anew, and only the output rows
  // they reach are written.  Returns those output rows (a band inside the
  // picture's rectangle; empty when first == end); every other output row
  // is as scale() would make it already.
  OutputRows scale_rows(const uint32_t* picture, uint32_t* out, int first, int end);

  // The source pixels (along one axis) that make one output pixel: `count`
  // of them from `first`, weighted by weights[at .. at + count).
  struct Taps {
    int32_t first, count, at;
  };
  // The weights of one axis, for whoever computes the same bytes another
  // way (the page's GPU path): output pixel i of the picture's rectangle
  // (a column across, a row down) is taps[i], i below `size`; every channel
  // of it is (128 + the sum of source value times weight) / 256, rounded
  // down.  Across that is made of the source rows, down of the rows made
  // across.  Valid until the next set_size.
  struct Axis {
    const Taps* taps;
    int size;
    const uint16_t* weights;
    int weight_count;
  };
  Axis across() const {
    return {across_.data(), int(across_.size()), across_weights_.data(),
            int(across_weights_.size())};
  }
  Axis down() const {
    return {down_.data(), int(down_.size()), down_weights_.data(), int(down_weights_.size())};
  }
  PictureRect rect() const { return rect_; }

 private:
  static void make_taps(int source, int target, std::vector<Taps>& taps,
                        std::vector<uint16_t>& weights);
  void make_pairs();
  void scale_row(const uint32_t* source_row, uint32_t* out);
  void scale_down(uint32_t* out, int first, int end) const;

  int width_ = 0, height_ = 0;
  PictureRect rect_{};
  bool repeat_only_ = false;  // across, every pixel one source pixel
  bool pairs_ = false;        // across, every pixel one or two source pixels
  std::vector<Taps> across_, down_;
  std::vector<uint16_t> across_weights_, down_weights_;
  // Across as pairs (when pairs_): output pixel x is source pixels
  // pair_first_[x] and the one after it, each byte weighted by
  // pair_weights_[4x + byte] and 256 minus that (256 and 0 for a pixel of
  // one tap); below pair_whole_ the one after is inside the row.
  std::vector<int32_t> pair_first_;
  size_t pair_whole_ = 0;
  std::vector<uint16_t> pair_weights_;
  std::vector<uint32_t> pair_a_, pair_b_;  // one row's first and second pixels
  std::vector<uint32_t> rows_;             // the source rows scaled across, rect_.width each
};

}  // namespace video
