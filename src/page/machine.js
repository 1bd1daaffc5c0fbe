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
// A seek runs a new instance of the module (the program loaded afresh) in
// virtual time up to the picture of the target frame, then on in granted
// time (catchUp); its sound card takes up a state that a scout (LumoScout,
// a third instance running the show with music in slices) kept at or
// before that pass, so that the chip never runs from the show's start.
//
//   const m = await LumoMachine.start(module);
//   m.catchUp(m.passOfFrame(700), scout.stateAt(m.passOfFrame(700)), [49]);
//   m.soundNow();             // the chip sample its queued sound starts at
//
// The player's rules (keys, seeks, scenes, times, the 's' download's name)
// are the module's too: m.rules() and the rule methods below.
//
// The module imports two functions of the page (module "env"), a notice
// that its memory has grown (for the scaled picture of a larger canvas:
// views of the memory are made afresh on every call anyway), and the C
// library's proc_exit, which it reaches only on a failed allocation:
//   lumo_idle(why)      the Asyncify pause: why is 1 (a key wait), 2 (a
//                       key test with no time granted) or 3 (the scout has
//                       kept a state)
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
const IdleState = 3;    // lumo_idle's reason when the scout has kept a state

// The player's constant tables, read from the first machine that is asked
// (every instance of the module has the same).
let rules = null;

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
  // Keys given and not yet read by the program.
  keysWaiting() { return this.exports.lumo_key_count(); }
  grant(sample) { this.exports.lumo_grant(sample); }
  // Virtual time on or off from now on.
  setVirtual(on) { this.exports.lumo_set_virtual_time(on ? 1 : 0); }
  // The chip sample at which the tick now running ends (a grant up to it
  // lets the machine raise one more tick).
  nextTickSample() { return this.exports.lumo_next_tick_sample(); }

  // The chip sample at which the current tick began (after a catch-up: the
  // first sample of the queued sound).
  soundNow() { return this.exports.lumo_sound_now(); }
  // True once the program has written to the chip (it chose music).
  chipWritten() { return this.exports.lumo_chip_written() === 1; }

  // --- Seeks ---------------------------------------------------------------------

  // Runs this fresh machine (just started, never run) in virtual time up
  // to the picture of pass `pass`, its menu answered with the DOS codes in
  // `keys`, its sound card taking up `state` ({ pass, bytes } from a
  // scout, at or before `pass`; null: the card runs from the start), and
  // leaves it idling in granted time there, nothing granted yet.  Returns
  // what run() returned: 'idle', or 'ended' when the program ended there
  // (the show's last picture).
  catchUp(pass, state, keys) {
    const e = this.exports;
    if (state) new Uint8Array(this.memory(), e.lumo_card_state(), state.bytes.length).set(state.bytes);
    e.lumo_catch_up(pass, state ? state.pass : -1);
    for (const k of keys) this.pressKey(k);
    return this.run();
  }
  catchingUp() { return this.exports.lumo_catching_up() === 1; }

  // --- The player's rules (player/player.h, through src/page/player_exports.cpp) ---

  // A zero-terminated string of the module's memory at address at.
  text(at) {
    const bytes = new Uint8Array(this.memory(), at);
    let end = 0;
    while (bytes[end] !== 0) ++end;
    let out = '';
    for (let i = 0; i < end; ++i) out += String.fromCharCode(bytes[i]);
    return out;
  }

  // The tables: { actions: name -> number, lastFrame, scenes: [{ name,
  // first }], statusSeconds, maxVolume, volumeStep, keyHelps: [[keys,
  // meaning]] }.  Action names: 'pass-on' (the show's own key), 'pause',
  // 'back', 'forward', 'step-back', 'step-forward', 'previous-scene',
  // 'next-scene', 'start', 'quit', 'mute', 'volume-down', 'volume-up',
  // 'full-screen', 'screenshot'.
  rules() {
    if (rules) return rules;
    const e = this.exports;
    const actions = {};
    for (let a = 0; a < e.lumo_action_count(); ++a) actions[this.text(e.lumo_action_name(a))] = a;
    const scenes = [];
    for (let i = 0; i < e.lumo_scene_count(); ++i) scenes.push({ name: this.text(e.lumo_scene_name(i)), first: e.lumo_scene_first(i) });
    const keyHelps = [];
    for (let i = 0; i < e.lumo_key_help_count(); ++i) keyHelps.push(this.text(e.lumo_key_help(i)).split('\t'));
    rules = {
      actions, scenes, keyHelps, lastFrame: e.lumo_last_frame(), statusSeconds: e.lumo_status_seconds(),
      maxVolume: e.lumo_max_volume(), volumeStep: e.lumo_volume_step(),
    };
    return rules;
  }
  // The action (a number of rules().actions) of a key's DOS codes ([code]
  // or [0, scan], as keyCodes gives them).
  actionOfKey(codes) {
    const extended = codes.length === 2 && codes[0] === 0;
    return this.exports.lumo_action_of_key(extended ? codes[1] : codes[0], extended ? 1 : 0);
  }
  isSeek(action) { return this.exports.lumo_is_seek(action) === 1; }
  // True for an action that a held key repeats.
  repeats(action) { return this.exports.lumo_action_repeats(action) === 1; }
  // Where that action lands from frame `frame`.
  seekFrame(action, frame) { return this.exports.lumo_seek_frame(action, frame); }
  sceneAt(frame) { return this.exports.lumo_scene_at(frame); }
  passOfFrame(frame) { return this.exports.lumo_pass_of_frame(frame); }
  // "m:ss" of frame f's time, and its time in seconds.
  timeText(frame) { return this.text(this.exports.lumo_time_text(frame)); }
  frameSeconds(frame) { return this.exports.lumo_frame_seconds(frame); }
  // The frame a start time names (seconds, m:ss or frame:N), or -1.
  parseStart(text) {
    const e = this.exports;
    const size = e.lumo_player_text_size();
    if (text.length >= size || /[^\x20-\x7e]/.test(text)) return -1;
    const bytes = new Uint8Array(this.memory(), e.lumo_player_text(), size);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    bytes[text.length] = 0;
    return e.lumo_parse_start();
  }
  // The 's' download of frame f: its file name, and picture p as the
  // program's --shot of that frame (720 x 400, the bytes R, G, B, 255; a
  // view valid until the next call).
  screenshotName(frame) { return this.text(this.exports.lumo_screenshot_name(frame)); }
  shot(p, frame) {
    const at = this.exports.lumo_shot(p, this.frameSeconds(frame));
    return new Uint8ClampedArray(this.memory(), at, FrameWidth * FrameHeight * 4);
  }
  // The PNG chunk that says the raster's pixels are 20:27 (copied), and
  // where in a PNG file's bytes it goes.
  aspectChunk() {
    const e = this.exports;
    return { bytes: new Uint8Array(this.memory(), e.lumo_aspect_chunk(), e.lumo_aspect_chunk_size()).slice(),
             at: e.lumo_aspect_chunk_at() };
  }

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

// The scout: an instance of its own runs the show with music in virtual
// time, its sound made and thrown away, and idles each time its sound card
// has kept a state (every 73 passes, a slice of about a second of the
// show), which it copies out.  A seek's catch-up takes up the newest state
// at or before its pass (stateAt); the sound of a show with music is the
// same whichever key chose it, so the states serve every such run.
//
//   const scout = await LumoScout.start(module);
//   while (scout.step()) {}        // or a few slices at a time
//   scout.stateAt(pass);           // { pass, bytes } or null
class LumoScout {
  static async start(module) {
    const m = await LumoMachine.start(module, { virtual: true });
    m.exports.lumo_scout();
    m.pressKey('1'.charCodeAt(0));  // music
    return new LumoScout(m);
  }

  constructor(machine) {
    this.machine = machine;
    this.states = [];  // in order of their passes
    this.done = false;
  }

  // Runs the scout up to its next state; false once the show has ended
  // (nothing more to keep: the instance is let go).
  step() {
    if (this.done) return false;
    const m = this.machine;
    if (m.run() === 'idle' && m.idleReason === IdleState) {
      const e = m.exports;
      const pass = e.lumo_scout_state();
      this.states.push({ pass, bytes: new Uint8Array(m.memory(), e.lumo_card_state(), e.lumo_card_state_size()).slice() });
      return true;
    }
    this.done = true;
    this.machine = null;
    return false;
  }

  // The passes it has reached: its newest state's.
  reached() { return this.states.length ? this.states[this.states.length - 1].pass : 0; }

  // The newest state kept at or before pass, or null.
  stateAt(pass) {
    let lo = 0, hi = this.states.length;  // the first state past pass is at hi
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (this.states[mid].pass <= pass) lo = mid + 1;
      else hi = mid;
    }
    return lo > 0 ? this.states[lo - 1] : null;
  }
}

if (typeof module !== 'undefined') module.exports = { LumoMachine, LumoScout };
