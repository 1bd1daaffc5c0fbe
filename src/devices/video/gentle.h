// gentle.h - softened flashes: what a screen shows with --gentle.
//
// The show flashes the whole screen between white and black several times a
// second.  Guidance on photosensitive seizures counts a flash as a pair of
// opposite large changes of luminance over a large part of the view and
// asks for no more than three flashes in any one second.  This filter goes
// further and allows no more than three large flips (single changes) in any
// second: a picture that would make a fourth one is shown blended toward the
// picture shown before it, as far toward the new one as the limit allows.
// It works on what is shown only; video memory, frame hashes and shots stay
// as they are.
//
// Measure.  The signal is the mean relative luminance of the whole picture
// (0 black .. 1 white, sRGB decoded to linear light, Rec. 709 weights).  A
// large flip is a swing of that mean of at least FlipSwing between a peak
// and the following trough or a trough and the following peak (FlipCounter).
// A swing of 0.1 of the whole picture's mean is what a quarter of the
// screen going from black to 40 % grey makes, or all of it by 10 %.
//
// Any second.  The flips of a second are those that a FlipCounter started
// at its beginning counts, from the picture on the screen then: a swing
// that began long before does not hide a change inside the second.  Over
// pictures y_0, y_1, ... shown at times t_0, t_1, ..., the second from t_k
// holds the flips a counter fed y_{k-1}, y_k, ... finds at the pictures
// shown before t_k + 1 (most_flips).  The filter keeps every such second
// of what it has shown, and of GentleSpan seconds rather than one, to
// three flips; the tests measure what the screen shows the same way.
//
//   FlipCounter c;  c.feed(y) -> true when y completes a large flip
//   most_flips(samples, n, span)   the most flips any span holds
//   GentleWeight w; t = w.weigh(y_new, seconds)   how much of the new
//                   picture to show (0..1); then w.shown(y_out, seconds)
//   GentleFilter f; f.filter(pixels, count, seconds)   a whole picture in
//                   place (0x00RRGGBB), for the window, the page, the video
//   mix_linear(a, b, t)   two colours mixed in linear light, for a frontend
//                   that blends colours of its own (the terminal's cells)
//
// Times are seconds on any clock, never decreasing.  A filter that holds a
// softened picture (settled() false) should be given the same picture again
// a little later, so that it reaches the new picture once the second with
// three flips has passed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace video {

// The least swing of the mean relative luminance that counts as a large flip.
constexpr double FlipSwing = 0.1;
// The most large flips shown in any one second.
constexpr int MaxFlipsPerSecond = 3;
// The span the filter keeps to MaxFlipsPerSecond, in seconds: a tenth
// longer than the rule's second, so that the rule holds on a screen that
// shows a picture up to a tenth of a second earlier or later than the
// filter was told (a refresh, a terminal's own pace).
constexpr double GentleSpan = 1.1;

// The relative luminance of an sRGB colour 0x00RRGGBB, 0..1.
double relative_luminance(uint32_t rgb);

// The mean relative luminance of count pixels (0 for none).
double mean_luminance(const uint32_t* pixels, std::size_t count);

// The colour t of the way from `from` to `to` in linear light (t = 0 gives
// from, t = 1 gives to, in between the relative luminance moves by exactly
// that part, up to the rounding to 8 bits).
uint32_t mix_linear(uint32_t from, uint32_t to, double t);

// Finds large flips in a series of luminances.  Until the first flip it
// keeps the lowest and highest value seen; after one it follows the extreme
// in the flip's direction, and a flip the other way comes when a value is
// FlipSwing or more beyond that extreme.
class FlipCounter {
 public:
  // Takes the next value; true when it completes a large flip.
  bool feed(double y);
  // True when feed(y) would complete a large flip; changes nothing.
  bool would_flip(double y) const;
  // The range of values that feed() takes without a flip: [low, high].
  void open_range(double& low, double& high) const;

 private:
  bool started_ = false;
  int direction_ = 0;  // +1 after a rise, -1 after a fall, 0 before any flip
  double low_ = 0,
         high_ = 0;  // before any flip: the range seen; after: the extreme in low_ or high_
};

// A picture's mean luminance and when it was shown.
struct FlipSample {
  double y, seconds;
};

// The most large flips that any span of `span` seconds holds in the n
// samples (see "Any second" above); the time the busiest span begins in
// *start when start is given (0 when there is no flip).
int most_flips(const FlipSample* samples, std::size_t n, double span, double* start = nullptr);

// The decision of the filter, for a frontend that blends on its own.
class GentleWeight {
 public:
  // How much of a new picture of mean luminance y to show at `seconds`,
  // 0..1: 1 unless it would make a large flip that is the fourth in a span
  // of GentleSpan seconds, then the part that leaves the mean at a safe
  // distance (half a FlipSwing) inside the range that makes no flip there.
  double weigh(double y, double seconds) const;
  // Records what was shown at `seconds`: its mean luminance.
  void shown(double y, double seconds);
  // The mean luminance shown last (0 before anything was shown).
  double last() const { return recent_.empty() ? 0 : recent_.back().y; }

 private:
  // What was shown in the last GentleSpan seconds, and the picture before.
  std::vector<FlipSample> recent_;
};

// The filter over whole pictures: it keeps the picture shown last.
class GentleFilter {
 public:
  // Replaces the picture at pixels (count pixels, 0x00RRGGBB) with what to
  // show at `seconds`.  A picture of another size than the one before
  // starts afresh.
  void filter(uint32_t* pixels, std::size_t count, double seconds);
  // True when the last picture filtered was shown as it came.
  bool settled() const { return settled_; }

 private:
  GentleWeight weight_;
  std::unique_ptr<uint32_t[]> shown_;
  std::size_t count_ = 0;
  bool settled_ = true;
};

}  // namespace video
