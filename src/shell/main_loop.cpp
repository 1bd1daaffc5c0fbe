// main_loop.cpp - the foreground loop.
//
// The loop never waits on the timer: it compares its own count of processed
// ticks with tick_count and processes every tick that has passed, in order,
// before it draws once.  So every frame reaches the script exactly once and
// in order however late the loop is, and the effects move by ticks, not by
// how often the machine manages to draw.
#include "shell/main_loop.h"

#include "boundary/machine.h"
#include "effects/bars.h"
#include "effects/model.h"
#include "effects/painter.h"
#include "effects/tunnel.h"
#include "screen/text_screen.h"
#include "script/script.h"
#include "shell/random.h"
#include "shell/timer.h"

uint8_t quit_flag;
uint8_t EffectMode;
uint16_t tunnel_offset;
uint8_t model_angle_a, model_angle_b, model_angle_c;

namespace {

constexpr uint8_t EscapeKey = 27;
constexpr uint16_t LastCanvasCell = CanvasCells - 1;

// The first cell the tunnel modes present: canvas_top limited to 0..1919,
// so 1920 still presents the last cell and -40 presents all.
uint16_t tunnel_first_cell() {
  if (canvas_top < 0) return 0;
  if (canvas_top > int16_t(LastCanvasCell)) return LastCanvasCell;
  return uint16_t(canvas_top);
}

// One tick's work: the frame on every fourth tick, then, while the tunnel
// runs, one step of the tunnel and the model angles (two random draws).
void process_tick(int16_t tick) {
  if ((tick & 3) == 0) script_step(int16_t(tick >> 2));
  if (EffectMode & 1) {
    model_angle_a = uint8_t(model_angle_a + 1);
    model_angle_b = uint8_t(model_angle_b + (random_draw() & 1) + 2);
    model_angle_c = uint8_t(model_angle_c + (random_draw() & 1) + 1);
    tunnel_offset = uint16_t(tunnel_offset + 64 + (tick & 1));
  }
}

void draw_effect() {
  switch (EffectMode) {
    case 1:
      render_tunnel(EffectCanvas, TunnelMap, tunnel_offset);
      transform_model(model_angle_a, model_angle_b, model_angle_c);
      draw_model();
      present_canvas(EffectCanvas, tunnel_first_cell());
      break;
    case 2:
      bars_effect(read_tick_count());
      present_canvas(EffectCanvas, uint16_t(canvas_top));
      break;
    case 3:
      render_tunnel(EffectCanvas, TunnelMap, tunnel_offset);
      present_canvas(EffectCanvas, tunnel_first_cell());
      break;
    default: break;
  }
}

}  // namespace

void main_loop() {
  int16_t loop_tick = 0;
  while (quit_flag == 0) {
    if (dos_key_waiting() && dos_read_key() == EscapeKey) quit_flag = 1;
    if (read_tick_count() == uint16_t(loop_tick)) continue;
    while (loop_tick < int16_t(read_tick_count())) {
      process_tick(loop_tick);
      ++loop_tick;
    }
    draw_effect();
  }
}
