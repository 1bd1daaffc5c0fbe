// machine.js - the show's WebAssembly module, driven from JavaScript: the
// page's and the tests' one way of running it.
//
//   const module = await WebAssembly.compile(bytes);
//   const m = await LumoMachine.start(module, { virtual: false, picture(p) {...} });
//   m.run();                  // runs until the machine idles; 'idle' or 'ended'
//   m.pressKey(49);           // '1' at the menu
//   m.grant(sample);          // granted time: chip samples that may be generated
//   m.run();                  // resumes where it idled
//
// The module's program never returns while the show runs: it idles at the
// main loop's key test when no time is granted and at a key wait when no
// key is there.  Binaryen's Asyncify (applied at build time to the path that
// leads to the idle import) unwinds it back to run() then, saving its few
// frames of stack, and the next run() rewinds it into the same place.
//
// The module imports two functions of the page (module "env"), a notice
// that its memory has grown (for the scaled picture of a larger canvas:
// views of the memory are made afresh on every call anyway), and the C
// library's proc_exit, which it reaches only on a failed allocation:
//   lumo_idle(why)      the Asyncify pause: why is 1 (a key wait) or 2 (a
//                       key test with no time granted)
//   lumo_picture(ptr)   a finished picture was kept: options.picture(ptr)
//                       may read and render it
//   emscripten_notify_memory_growth(index)   nothing to do
//   proc_exit(code)     thrown as an error
'use strict';

const AsyncifyNormal = 0;
const AsyncifyUnwinding = 1;
const AsyncifyRewinding = 2;

// The picture and sound formats the module hands out.
const FrameWidth = 720;
const FrameHeight = 400;
const ChipRate = 49716;
const VideoMemorySize = 16384;
const KeyNameMax = 31;  // the longest key name the module takes (lumo_key_name)

class LumoMachine {
  // Instantiates module and powers the machine on.  options.virtual: one
  // tick per key test (the headless recorder's time); options.picture:
  // called with each finished picture.
  static async start(module, options = {}) {
    const m = new LumoMachine(options);
    const imports = {
      env: {
        lumo_idle: (why) => m.idle(why),
        lumo_picture: (ptr) => {
          if (m.options.picture) m.options.picture(ptr);
        },
        emscripten_notify_memory_growth: () => {},
      },
      wasi_snapshot_preview1: {
        proc_exit: (code) => {
          throw new Error(`the show's module stopped (exit status ${code})`);
        },
      },
    };
    const instance = await WebAssembly.instantiate(module, imports);
    m.exports = instance.exports;
    m.exports._initialize();
    m.exports.lumo_power_on(options.virtual ? 1 : 0);
    return m;
  }

  constructor(options) {
    this.options = options;
    this.exports = null;
    this.started = false;  // the program has been entered once
    this.ended = false;    // and has returned
    this.idleReason = 0;
  }

  // The import: on the way in, start unwinding; on the way back (rewinding
  // into it), stop and let the program go on.
  idle(why) {
    const e = this.exports;
    if (e.asyncify_get_state() === AsyncifyRewinding) {
      e.asyncify_stop_rewind();
      return;
    }
    this.idleReason = why;
    e.asyncify_start_unwind(e.lumo_async_data_reset());
  }

  // Runs the program until it idles ('idle') or returns ('ended').
  run() {
    if (this.ended) return 'ended';
    const e = this.exports;
    if (this.started) e.asyncify_start_rewind(e.lumo_async_data());
    this.started = true;
    e.lumo_run();
    if (e.asyncify_get_state() === AsyncifyUnwinding) {
      e.asyncify_stop_unwind();
      return 'idle';
    }
    this.ended = true;
    this.idleReason = 0;
    return 'ended';
  }

  memory() { return this.exports.memory.buffer; }

  pressKey(code) { this.exports.lumo_press_key(code); }
  // The DOS codes of a named key (KeyboardEvent.key: 'Escape', 'PageDown',
  // ...) from the module's key table: [code], or [0, scan] for an extended
  // key; null for a name the table does not have.
  keyCodes(name) {
    if (name.length > KeyNameMax) return null;
    const at = this.exports.lumo_key_name();
    const bytes = new Uint8Array(this.memory(), at, KeyNameMax + 1);
    for (let i = 0; i < name.length; ++i) {
      const c = name.charCodeAt(i);
      if (c >= 128) return null;
      bytes[i] = c;
    }
    bytes[name.length] = 0;
    const packed = this.exports.lumo_key_of_name();
    if (packed < 0) return null;
    return packed & 0x100 ? [0, packed & 0xFF] : [packed];
  }
  grant(sample) { this.exports.lumo_grant(sample); }
  // The chip sample at which the tick now running ends (a grant up to it
  // lets the machine raise one more tick).
  nextTickSample() { return this.exports.lumo_next_tick_sample(); }

  // 0 before the timer starts, 1 while the show runs, 2 after.
  timerState() { return this.exports.lumo_timer_state(); }
  ticks() { return this.exports.lumo_ticks(); }

  // Pictures: the one to show at chip sample s, and a picture's parts.
  pictureAt(s) { return this.exports.lumo_picture_at(s); }
  pictureTicks(p) { return this.exports.lumo_picture_ticks(p); }
  pictureSample(p) { return this.exports.lumo_picture_sample(p); }
  pictureMode(p) { return this.exports.lumo_picture_mode(p); }
  pictureMemory(p) {
    return new Uint8Array(this.memory(), this.exports.lumo_picture_memory(p), VideoMemorySize);
  }
  // The frame of a picture: the picture of frame f has 4f + 1 ticks; the
  // console at the timer's start (0 ticks) is frame -1.
  static frameOfTicks(ticks) { return ticks > 0 ? Math.floor((ticks - 1) / 4) : -1; }

  // Draws picture p into the 720 x 400 frame: { pixels, first, end }, the
  // bytes R, G, B, 255 of each pixel (a view into the module's memory valid
  // until the next call) and the rows [first, end) that differ from the
  // picture drawn before (all of them for the first).
  render(p) {
    const at = this.exports.lumo_render(p);
    return {
      pixels: new Uint8Array(this.memory(), at, FrameWidth * FrameHeight * 4),
      first: this.exports.lumo_render_first(),
      end: this.exports.lumo_render_end(),
    };
  }

  // The flash-softening filter on what render() draws.
  setGentle(on) { this.exports.lumo_set_gentle(on ? 1 : 0); }
  // False while the filter holds a softened picture: render the same
  // picture again a little later and it moves on toward it.
  gentleSettled() { return this.exports.lumo_gentle_settled() === 1; }
  // True when drawing p (render or renderScaled) would give what the last
  // drawing gave.
  isCurrent(p) { return this.exports.lumo_is_current(p) === 1; }

  // The size of the scaled picture (the canvas's); false for a size out of
  // range (1..7680 by 1..4320).  With output false only the scaler's
  // weights are made (scalerLayout), for a GPU that scales by itself, and
  // renderScaled gives nothing.
  setScaledSize(width, height, output = true) {
    if (this.exports.lumo_set_scaled_size(width, height, output ? 1 : 0) !== 1) return false;
    this.scaledWidth = width;
    this.scaledHeight = height;
    return true;
  }
  // Draws picture p scaled to the size set: RGBA bytes, a view valid until
  // the next call.
  renderScaled(p) {
    const at = this.exports.lumo_render_scaled(p);
    return new Uint8ClampedArray(this.memory(), at, this.scaledWidth * this.scaledHeight * 4);
  }
  // The rows [first, end) of the scaled picture that the last renderScaled
  // changed (all of them after setScaledSize; none for a picture equal to
  // the one before): the rest are as the call before left them.
  scaledRows() { return { first: this.exports.lumo_scaled_first(), end: this.exports.lumo_scaled_end() }; }
  // The scaler's weights at the size set (copied): { x, y, width, height }
  // of the picture in the output and, for each axis (across, down), taps
  // (first, count, at for each output pixel) and weights.  Every channel of
  // an output pixel is (128 + the sum of source value times weight) >> 8,
  // across from the frame's rows and then down from those.
  scalerLayout() {
    const e = this.exports;
    const words = new Int32Array(this.memory(), e.lumo_scaler_layout(), 12);
    const axis = (at) => ({
      taps: new Int32Array(this.memory(), words[at], 3 * words[at + 1]).slice(),
      weights: new Uint16Array(this.memory(), words[at + 2], words[at + 3]).slice(),
    });
    return { x: words[0], y: words[1], width: words[2], height: words[3], across: axis(4), down: axis(8) };
  }

  // Sound: samples generated so far, and the queued ones taken out.
  generated() { return this.exports.lumo_generated(); }
  dropped() { return this.exports.lumo_dropped(); }
  finishSound() { this.exports.lumo_finish_sound(); }
  // The queued chip samples (16-bit), copied out.
  takeSamples() {
    const parts = [];
    let total = 0;
    for (;;) {
      const n = this.exports.lumo_take_samples();
      if (n === 0) break;
      parts.push(new Int16Array(this.memory(), this.exports.lumo_samples(), n).slice());
      total += n;
    }
    return LumoMachine.join(parts, total, Int16Array);
  }
  // The output rate (an audio context's); false when the module cannot
  // make it.
  setOutputRate(rate) { return this.exports.lumo_set_output_rate(rate) === 1; }
  // The queued samples at the output rate (floats), copied out.
  takeOutput() {
    const parts = [];
    let total = 0;
    for (;;) {
      const n = this.exports.lumo_take_output();
      if (n === 0) break;
      parts.push(new Float32Array(this.memory(), this.exports.lumo_output(), n).slice());
      total += n;
    }
    return LumoMachine.join(parts, total, Float32Array);
  }

  static join(parts, total, Type) {
    if (parts.length === 1) return parts[0];
    const all = new Type(total);
    let at = 0;
    for (const p of parts) {
      all.set(p, at);
      at += p.length;
    }
    return all;
  }
}

LumoMachine.FrameWidth = FrameWidth;
LumoMachine.FrameHeight = FrameHeight;
LumoMachine.ChipRate = ChipRate;

if (typeof module !== 'undefined') module.exports = { LumoMachine };
