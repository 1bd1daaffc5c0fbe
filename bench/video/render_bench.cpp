// Speed of render_screen in text mode (a page of light shades in changing
// colours, blinking on) and in the two CGA modes (memory full of a pattern).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "devices/video/render.h"

namespace {

std::unique_ptr<video::Screen> make_screen(uint8_t mode) {
  auto s = std::make_unique<video::Screen>();
  std::memset(s.get(), 0, sizeof *s);
  s->mode = mode;
  for (uint32_t i = 0; i < sizeof s->memory; ++i)
    s->memory[i] = mode == video::ModeText && i % 2 == 0 ? 0xB0 : uint8_t(i * 37 + i / 80);
  return s;
}

void render_mode(benchmark::State& state, uint8_t mode) {
  auto screen = make_screen(mode);
  auto frame = std::make_unique<video::Frame>();
  bool phase = false;
  for (auto _ : state) {
    video::render_screen(*screen, phase, *frame);
    phase = !phase;
    benchmark::DoNotOptimize(frame->pixels[video::FrameWidth * 200 + 360]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_RenderText(benchmark::State& state) { render_mode(state, video::ModeText); }
void BM_RenderCga4(benchmark::State& state) { render_mode(state, video::ModeCga4); }
void BM_RenderCga6(benchmark::State& state) { render_mode(state, video::ModeCga6); }

BENCHMARK(BM_RenderText);
BENCHMARK(BM_RenderCga4);
BENCHMARK(BM_RenderCga6);

}  // namespace
