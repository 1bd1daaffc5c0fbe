// terminal_bytes.cpp - how many bytes the terminal frontend sends over the
// whole show, for a few terminal sizes and colour depths.
//
// The show runs on the emulated PC in virtual time (one tick per pass of the
// main loop).  Every pass's picture is offered to each terminal as the live
// frontend does, at the show time of its tick: it is painted if the byte
// budget allows (a live run, which paints at most once per pass, can make no
// more updates than this).  Counters: total bytes, bytes per second of show
// time, the largest update, and the updates made (and per second).  The
// pixel cases are a terminal that shows sixels or kitty images in cells of
// 10 x 20 pixels, with --pixels=cga (the default) and --pixels=all.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "machines/linux/machine.h"
#include "program/terminal/term_pace.h"
#include "program/terminal/term_paint.h"
#include "shell/entry.h"

namespace {

// Show time of one tick at divisor 4000h, in seconds.
constexpr double TickSeconds = 16384.0 / pc::PitClockHz;

using frontend::PixelKind;
struct Case {
  const char* name;
  int columns, rows;
  frontend::ColourDepth depth;
  PixelKind pixels = PixelKind::None;
  bool whole_show = false;
};
constexpr Case Cases[] = {
    {"80x25_truecolour", 80, 25, frontend::ColourDepth::True},
    {"160x50_truecolour", 160, 50, frontend::ColourDepth::True},
    {"80x25_256colour", 80, 25, frontend::ColourDepth::Indexed256},
    {"80x25_sixel_cga", 80, 25, frontend::ColourDepth::True, PixelKind::Sixel, false},
    {"80x25_sixel_all", 80, 25, frontend::ColourDepth::True, PixelKind::Sixel, true},
    {"160x50_sixel_all", 160, 50, frontend::ColourDepth::True, PixelKind::Sixel, true},
    {"80x25_kitty_all", 80, 25, frontend::ColourDepth::True, PixelKind::Kitty, true},
};
// The pixel cases' cell, in pixels.
constexpr int CellWidth = 10, CellHeight = 20;
constexpr int CaseCount = sizeof Cases / sizeof Cases[0];

void BM_ShowBytes(benchmark::State& state) {
  // The core's state is set at load, so the show runs once per process.
  static bool ran = false;
  static double bytes[CaseCount] = {};
  static double largest[CaseCount] = {};
  static double updates[CaseCount] = {}, seconds = 0;
  for (auto _ : state) {
    if (ran) continue;
    ran = true;
    frontend::TermPainter painters[CaseCount];
    std::vector<frontend::BytePacer> pacers(
        CaseCount, frontend::BytePacer(frontend::TerminalByteRate, frontend::TerminalByteBurst));
    for (int i = 0; i < CaseCount; ++i) {
      painters[i].configure(Cases[i].columns, Cases[i].rows, Cases[i].depth, true);
      painters[i].set_pixels(Cases[i].pixels, CellWidth, CellHeight, Cases[i].whole_show);
    }
    auto screen = std::make_unique<video::Screen>();
    std::string out;
    bool running = false;
    uint64_t start_ticks = 0;
    machine::power_on();
    machine::set_virtual_clock(true);
    pc::set_event_hook([&](pc::Event e) {
      if (e == pc::Event::TimerStarted) {
        running = true;
        start_ticks = pc::timer_interrupts();
      }
      if (e != pc::Event::Settled || !running) return;
      pc::copy_screen(*screen);
      seconds = double(pc::timer_interrupts() - start_ticks) * TickSeconds;
      for (int i = 0; i < CaseCount; ++i) {
        if (!pacers[i].ready(seconds)) continue;
        out.clear();
        painters[i].paint(*screen, true, out);
        pacers[i].spend(out.size());
        if (!out.empty()) updates[i] += 1;
        bytes[i] += double(out.size());
        if (double(out.size()) > largest[i]) largest[i] = double(out.size());
      }
    });
    const char* argv[] = {"LUMOTUURI.EXE", "n"};
    program_entry(2, argv);
    pc::set_event_hook(nullptr);
  }
  for (int i = 0; i < CaseCount; ++i) {
    std::string n = Cases[i].name;
    state.counters[n + "_MB"] = bytes[i] / 1e6;
    state.counters[n + "_KB_per_s"] = bytes[i] / 1e3 / seconds;
    state.counters[n + "_largest_KB"] = largest[i] / 1e3;
    state.counters[n + "_updates"] = updates[i];
    state.counters[n + "_updates_per_s"] = updates[i] / seconds;
  }
  state.counters["show_seconds"] = seconds;
}
BENCHMARK(BM_ShowBytes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
