// How long the toolkit's heaviest calls of a frame take: a whole-page
// crunched picture, a whole-page sparkle, a word drawn and shown, and the
// CGA picture decoder on a stream as long as the show's picture.
#include <benchmark/benchmark.h>

#include <vector>

#include "boundary/machine.h"
#include "screen/block_words.h"
#include "screen/cga.h"
#include "screen/crunched.h"
#include "screen/sparkle.h"
#include "screen/text_screen.h"

namespace {

// A picture in the style of the show's: per row a colour, a run of shade
// characters, single characters and a run of blanks, then a line break.
std::vector<uint8_t> sample_picture() {
  std::vector<uint8_t> stream;
  for (int row = 0; row < 25; ++row) {
    stream.insert(stream.end(), {uint8_t(row % 16), 0x10, 0x1A, 29, 0xB0});
    for (int i = 0; i < 20; ++i) stream.push_back(uint8_t(0xB1 + i % 3));
    stream.insert(stream.end(), {0x19, 29, 0x18});
  }
  return stream;
}

void CrunchedFullPage(benchmark::State& state) {
  std::vector<uint8_t> stream = sample_picture();
  for (auto _ : state) {
    decode_crunched(stream.data(), ShadowPage, uint16_t(stream.size()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * TextPageBytes);
}
BENCHMARK(CrunchedFullPage);

void SparkleFullPage(benchmark::State& state) {
  for (auto _ : state) {
    sparkle_reveal(0, 25, 0, 80, 0xFF);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 2000);
}
BENCHMARK(SparkleFullPage);

void WordDrawnAndShown(benchmark::State& state) {
  for (auto _ : state) {
    clear_word_band();
    draw_block_word("komistukseksi");
    fill_band_chars(223, 0);
    show_word_band(0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(WordDrawnAndShown);

void CgaPictureAllMemory(benchmark::State& state) {
  // 6000 bytes, every third a short run: 11000 bytes of output.
  std::vector<uint8_t> stream;
  for (int i = 0; i < 6000; ++i)
    stream.push_back(i % 3 == 0 ? uint8_t(0xC0 + i % 8) : uint8_t(i % 0xC0));
  for (auto _ : state) {
    decode_cga_picture(stream.data(), uint16_t(stream.size()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 11000);
}
BENCHMARK(CgaPictureAllMemory);

}  // namespace
