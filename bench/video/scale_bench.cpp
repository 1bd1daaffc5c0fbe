// Speed of the sharp scaler from the 720 x 400 picture to the window's and
// the video's usual sizes (a noisy picture, so nothing is uniform).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "devices/video/scale.h"

namespace {

void BM_Scale(benchmark::State& state) {
  int width = int(state.range(0)), height = int(state.range(1));
  std::vector<uint32_t> picture(size_t(video::FrameWidth) * video::FrameHeight);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint32_t(i * 2654435761u) & 0xFFFFFFu;
  std::vector<uint32_t> out(size_t(width) * size_t(height));
  video::SharpScaler scaler;
  scaler.set_size(width, height);
  for (auto _ : state) {
    scaler.scale(picture.data(), out.data());
    benchmark::DoNotOptimize(out[out.size() / 2]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Scale)
    ->Args({960, 720})
    ->Args({1440, 1080})
    ->Args({1920, 1080})
    ->Args({2880, 2160})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
