// show_stream.cpp - the show's register stream, from a run of the show.
#include "tests/opl2/reference/show_stream.h"

#include "devices/pc/pc.h"
#include "devices/sound/tick_clock.h"
#include "machines/linux/machine.h"
#include "shell/entry.h"

namespace reference {

namespace {

ShowStream run_show() {
  ShowStream show;
  audio::TickClock clock;
  machine::power_on();
  machine::set_virtual_clock(true);
  // The clock moves only in the tick hook below, so all writes made between two ticks carry the
  // same sample number.
  pc::set_opl_write_hook([&](uint8_t reg, uint8_t value) {
    show.writes.push_back({uint32_t(clock.sample()), reg, value});
  });
  pc::set_tick_hook([&](uint32_t divisor) { clock.tick(divisor); });
  const char* args[] = {"LUMOTUURI.EXE", "a"};
  program_entry(2, args);
  // Both hooks refer to this function's locals, so they must be removed before it returns.
  pc::set_opl_write_hook(nullptr);
  pc::set_tick_hook(nullptr);
  show.samples = uint32_t(clock.sample_after(pc::timer_divisor()));
  return show;
}

}  // namespace

const ShowStream& show_stream() {
  // Initialised on the first call only, so later calls don't power the machine on again.
  static const ShowStream show = run_show();
  return show;
}

}  // namespace reference
