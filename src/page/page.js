// page.js - the show in a browser tab: its picture on the canvas, its sound
// through an AudioWorklet, and the keys, clicks and touches it takes.
//
// Sound.  An audio context at the chip's 49716 Hz where the browser gives
// one (the samples go out as they are); otherwise at the browser's own
// rate, the machine resampling (devices/sound's sinc resampler).
//
// Time.  The audio clock paces everything.  The worklet reports how far it
// has played; the page grants the machine the chip samples up to a short
// lead beyond that (LeadInView, more in a background tab), so the show runs
// that much ahead of what is heard and the sound never runs dry; and the
// canvas shows the picture whose time the sound has reached (the machine
// keeps the last pictures with their times), so picture and sound share one
// clock and never drift.  The show never skips a frame: the machine runs
// every tick in order, and a slow tab only draws less often.  Without an
// audio context the page's own clock stands in, silently.
//
// Test hooks: window.lumoPage.stats (what the live run saw) and
// window.lumoPage.virtualPictures(frames, width, height) (pictures of given frames drawn
// in virtual time through the same canvas path).
'use strict';

(() => {
  const ChipRate = LumoMachine.ChipRate;
  const Width = LumoMachine.FrameWidth;
  const Height = LumoMachine.FrameHeight;
  const SecondsPerFrame = (4 * 16384) / 1193182;  // four timer ticks
  const LeadInView = 0.1;      // seconds generated ahead of the audio clock
  const LeadHidden = 1.5;      // in a background tab (timers slow to 1 Hz)
  const HelpSeconds = 6;       // the how-to line hides itself after this
  // The largest canvas drawn pixel for pixel: the scaler costs about 2 ms
  // for a wholly new picture at 960 x 720 in WebAssembly, four times that
  // at 1920 x 1440, so a larger picture is drawn at this size and stretched
  // by the browser.
  const MaxCanvasWidth = 1920;
  const MaxCanvasHeight = 1440;
  const EscapeCode = 27;  // what DOS reads for Esc

  const canvas = document.getElementById('screen');
  const screen = canvas.getContext('2d', { alpha: false });
  const help = document.getElementById('help');
  const buttons = {
    end: document.getElementById('end'),
    again: document.getElementById('again'),
    full: document.getElementById('full'),
  };
  const params = new URLSearchParams(location.search);
  const gentleBox = document.getElementById('gentle');
  gentleBox.checked = params.has('gentle');
  // The audio context's rate: the chip's own unless the address asks for
  // another (?rate=48000: the resampled sound, as a browser that refuses
  // 49716 Hz gets it).
  const wantedRate = Number(params.get('rate')) || ChipRate;

  const stats = {
    state: 'loading',     // loading, menu, show, ended
    outputRate: 0,        // the audio context's rate (0: no sound output)
    underruns: 0,         // gaps in the sound (from the worklet)
    played: 0,            // output frames played
    pictures: 0,          // pictures shown during the show (drawn, or equal to the canvas)
    canvasDraws: 0,       // pictures put on the canvas during the show
    lastFrame: -2,        // the frame of the picture on the canvas
    framesBackwards: 0,   // pictures drawn older than the one before
    maxSkew: 0,           // most frames between the picture and the audio clock
    skewSamples: 0,
    ticks: 0,             // ticks the show has processed
    firstPictureMs: -1,   // from the click or key that started the show to frame 0 drawn
    workMs: 0,            // time the page's own code took during the show (running the
                          // machine, rendering and scaling, handing the canvas its pixels)
  };

  let module = null;
  let machine = null;
  let audio = null;       // { context, node, rate, clock }
  let fallbackStart = 0;  // performance.now() at the show's start, without audio
  let showStartedAt = 0;  // performance.now() of the gesture that started it
  let drawn = { picture: -1, ticks: -1 };
  let dirty = true;
  let helpTimer = 0;
  let soundEnded = false;

  // --- The module ------------------------------------------------------------

  function moduleBytes() {
    const text = document.getElementById('module').textContent.trim();
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // A fresh machine at the menu: a new instance is the program loaded anew.
  async function boot() {
    machine = await LumoMachine.start(module, { virtual: false });
    machine.setGentle(gentleBox.checked);
    setScaledSize(machine);
    if (audio && !machine.setOutputRate(audio.rate)) dropAudio();
    resetAudioClock();
    fallbackStart = 0;
    soundEnded = false;
    drawn = { picture: -1, ticks: -1 };
    runMachine();
    setState('menu');
  }

  // Runs the machine until it idles; notes when the show starts and ends.
  // Outside the show the live screen is drawn, so any run may change it;
  // in the show the picture follows the audio clock by itself.
  function runMachine() {
    const result = machine.run();
    if (machine.timerState() === 1 && stats.state === 'menu') setState('show');
    if (result === 'ended') {
      finishSound();
      setState('ended');
    }
    if (stats.state !== 'show') {
      dirty = true;
      wake();
    }
  }

  // --- Sound and the clock -----------------------------------------------------

  // The worklet's code comes from the page itself: as a blob URL, which a
  // page from a web server may load, or else as a data URL, which is what
  // a page opened from disk (origin "null") may load.
  async function loadWorklet(context) {
    const code = document.getElementById('worklet').textContent;
    const url = URL.createObjectURL(new Blob([code], { type: 'text/javascript' }));
    try {
      await context.audioWorklet.addModule(url);
    } catch (e) {
      await context.audioWorklet.addModule(`data:text/javascript,${encodeURIComponent(code)}`);
    } finally {
      URL.revokeObjectURL(url);
    }
  }

  async function prepareAudio() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context || !window.AudioWorkletNode) return;
    let context;
    try {
      context = new Context({ sampleRate: wantedRate, latencyHint: 'interactive' });
    } catch (e) {
      try {
        context = new Context({ latencyHint: 'interactive' });
      } catch (e2) {
        return;
      }
    }
    try {
      await loadWorklet(context);
      const node = new AudioWorkletNode(context, 'lumo-output', {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1],
      });
      node.connect(context.destination);
      // Quiet until a gesture starts the show (a browser may have let the
      // context run at once).
      if (stats.state !== 'show') context.suspend();
      audio = { context, node, rate: context.sampleRate, generation: 0, clock: null };
      resetAudioClock();
      node.port.onmessage = (e) => {
        if (!audio || e.data.generation !== audio.generation) return;  // a report from before a replay
        audio.clock = e.data;
        stats.underruns = e.data.underruns;
        stats.played = e.data.played;
        if (stats.state === 'ended' && e.data.queued === 0) audio.context.suspend();
        pace();
      };
      stats.outputRate = audio.rate;
      if (machine && !machine.setOutputRate(audio.rate)) dropAudio();
    } catch (e) {
      context.close();
    }
  }

  // A new show: the worklet forgets the last one.
  function resetAudioClock() {
    if (!audio) return;
    ++audio.generation;
    audio.clock = { played: 0, queued: 0, time: 0, underruns: 0 };
    audio.node.port.postMessage({ reset: audio.generation });
  }

  function dropAudio() {
    if (!audio) return;
    audio.context.close();
    audio = null;
    stats.outputRate = 0;
  }

  // Browsers start sound only from a gesture: every key, click and tap
  // calls this.
  function gesture() {
    if (audio && audio.context.state === 'suspended') audio.context.resume();
  }

  // Where the sound is now, in chip samples from the show's start: what
  // the worklet has played, moved on by the context's time since its last
  // report (never past what it has been given).
  function audioSample() {
    if (!audio) return fallbackStart ? ((performance.now() - fallbackStart) / 1000) * ChipRate : 0;
    const c = audio.clock;
    const since = Math.max(0, audio.context.currentTime - c.time) * audio.rate;
    const played = c.played + Math.min(since, c.queued);
    return (played * ChipRate) / audio.rate;
  }

  // What is heard now: the played position less the output's latency.
  function heardSample() {
    const latency = audio ? (audio.context.outputLatency || audio.context.baseLatency || 0) : 0;
    return audioSample() - latency * ChipRate;
  }

  // Grants the machine time up to the lead beyond the audio clock, runs it,
  // and sends the worklet what it generated.
  function pace() {
    if (stats.state !== 'show' || !machine) return;
    const started = performance.now();
    paceNow();
    followPicture();
    stats.workMs += performance.now() - started;
  }

  function paceNow() {
    // A context that would not start (no device, no gesture taken) gives
    // way to the page's own clock after a second.
    if (audio && audio.context.state !== 'running' && performance.now() - showStartedAt > 1000) dropAudio();
    if (!audio && !fallbackStart) fallbackStart = performance.now();
    const lead = document.hidden ? LeadHidden : LeadInView;
    machine.grant(audioSample() + lead * ChipRate);
    if (machine.idleReason === 2) runMachine();
    sendSound();
    stats.ticks = machine.ticks();
  }

  function sendSound() {
    if (!audio) {
      machine.takeOutput();  // nowhere to play it
      return;
    }
    const samples = machine.takeOutput();
    if (samples.length) audio.node.port.postMessage({ samples }, [samples.buffer]);
  }

  function finishSound() {
    if (soundEnded) return;
    soundEnded = true;
    machine.finishSound();
    sendSound();
    if (audio) audio.node.port.postMessage({ end: true });
  }

  // --- The picture -------------------------------------------------------------

  // The canvas is the picture's rectangle in device pixels: the largest
  // 4:3 one centred in the window (the rest of the page is black), and the
  // machine scales the picture to exactly that size, so the browser shows
  // the canvas pixel for pixel.
  function pictureRect(w, h) {
    let width = w, height = Math.floor((w * 3) / 4);
    if (height > h) {
      height = h;
      width = Math.floor((h * 4) / 3);
    }
    return { x: (w - width) >> 1, y: (h - height) >> 1, width: Math.max(1, width), height: Math.max(1, height) };
  }

  function resize() {
    const ratio = window.devicePixelRatio || 1;
    const r = pictureRect(Math.round(window.innerWidth * ratio), Math.round(window.innerHeight * ratio));
    canvas.width = r.width;
    canvas.height = r.height;
    canvas.style.left = `${r.x / ratio}px`;
    canvas.style.top = `${r.y / ratio}px`;
    canvas.style.width = `${r.width / ratio}px`;
    canvas.style.height = `${r.height / ratio}px`;
    if (machine) setScaledSize(machine);
    dirty = true;
    wake();
  }

  // The machine's scaled picture at the canvas's size, or for a canvas
  // larger than MaxCanvasWidth x MaxCanvasHeight at the largest 4:3 size
  // within that, the canvas then stretched by the browser.
  function setScaledSize(m) {
    let w = canvas.width, h = canvas.height;
    if (w > MaxCanvasWidth || h > MaxCanvasHeight) ({ width: w, height: h } = pictureRect(MaxCanvasWidth, MaxCanvasHeight));
    if (!m.setScaledSize(w, h)) throw new Error(`no scaled picture of ${w} x ${h}`);
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
  }

  // Renders picture p onto the canvas; false while the flash-softening
  // filter holds a softened picture (draw it again soon).  The canvas holds
  // m's last scaled picture (the machine forgets it with every new size,
  // as a canvas does), so only the rows that changed are put on it: less
  // to copy, and less for the browser to composite.
  function renderPicture(m, p, context) {
    const rgba = m.renderScaled(p);
    const rows = m.scaledRows();
    if (rows.end > rows.first) {
      const w = m.scaledWidth;
      context.putImageData(new ImageData(rgba, w, m.scaledHeight), 0, 0, 0, rows.first, w, rows.end - rows.first);
    }
    return m.gentleSettled();
  }

  // Draws on the next animation frame, asked for only when the canvas is to
  // change: an animation frame costs the browser a composited frame even
  // when nothing is drawn, so an idle loop of them is not free.  In the show
  // the worklet's reports (about a hundred a second) drive followPicture,
  // which asks for a frame when the picture of the heard time differs from
  // the canvas; without an audio context nothing reports, and the frames
  // themselves keep the page's clock going.
  let drawPending = false;
  function wake() {
    if (drawPending) return;
    drawPending = true;
    requestAnimationFrame(draw);
  }

  function draw() {
    drawPending = false;
    if (!machine) return;
    const started = performance.now();
    const clockless = stats.state === 'show' && !audio;
    if (clockless) paceNow();
    drawPicture();
    if (dirty || clockless) wake();
    if (stats.state === 'show') stats.workMs += performance.now() - started;
  }

  // The picture the canvas should show now, and whether drawing it would
  // change the canvas.
  function wantedPicture() {
    const p = machine.pictureAt(stats.state === 'show' ? heardSample() : 0);
    const ticks = machine.pictureTicks(p);
    const same = !dirty && p === drawn.picture && ticks === drawn.ticks;
    return { p, ticks, same, unchanged: same || (!dirty && machine.scaledIsCurrent(p)) };
  }

  // In the show, between animation frames: a new picture that equals the
  // canvas is shown already (noted, nothing drawn); one that differs asks
  // for a frame.  A background tab draws nothing and notes nothing.
  function followPicture() {
    if (stats.state !== 'show' || document.hidden) return;
    const want = wantedPicture();
    if (want.same) return;
    if (!want.unchanged) {
      wake();
      return;
    }
    drawn = { picture: want.p, ticks: want.ticks };
    notePicture(want.ticks);
  }

  function drawPicture() {
    const want = wantedPicture();
    if (want.same) return;
    if (!want.unchanged) {
      dirty = !renderPicture(machine, want.p, screen);
      if (stats.state === 'show') ++stats.canvasDraws;
    }
    drawn = { picture: want.p, ticks: want.ticks };
    if (stats.state === 'show') notePicture(want.ticks);
  }

  // What the live run saw, for the tests: frames in order, and how far the
  // picture is from the audio clock.
  function notePicture(ticks) {
    const frame = LumoMachine.frameOfTicks(ticks);
    if (frame < stats.lastFrame) ++stats.framesBackwards;
    stats.lastFrame = frame;
    ++stats.pictures;
    if (frame >= 0 && stats.firstPictureMs < 0) stats.firstPictureMs = performance.now() - showStartedAt;
    const heard = heardSample() / ChipRate;
    if (frame >= 0 && heard > 0) {
      const skew = Math.abs(frame - Math.floor(heard / SecondsPerFrame));
      stats.maxSkew = Math.max(stats.maxSkew, skew);
      ++stats.skewSamples;
    }
  }

  // --- State and the how-to line -----------------------------------------------

  // The how-to line for each state.
  const HowTo = {
    loading: '',
    menu: '0: no sound · 1, Enter or a click: music · Esc ends · F11 or a double-click: full screen',
    show: 'Esc or a two-finger tap ends · F11 or a double-click: full screen',
    ended: 'Enter, a click or Play again: the show once more',
  };

  function setState(state) {
    stats.state = state;
    dirty = true;
    wake();
    document.getElementById('text').textContent = HowTo[state];
    buttons.end.hidden = !(state === 'show' && matchMedia('(pointer: coarse)').matches);
    buttons.again.hidden = state !== 'ended';
    if (state === 'show') hideHelpSoon();
    else showHelp(false);
  }

  function showHelp(autoHide) {
    help.classList.remove('hidden');
    clearTimeout(helpTimer);
    if (autoHide) hideHelpSoon();
  }

  function hideHelpSoon() {
    clearTimeout(helpTimer);
    helpTimer = setTimeout(() => {
      if (stats.state === 'show') help.classList.add('hidden');
    }, HelpSeconds * 1000);
  }

  // --- Input ---------------------------------------------------------------------

  // The DOS codes of a key: one byte, or 0 and a scan code; none for keys
  // the show has no use for.
  function dosCodes(e) {
    if (e.ctrlKey || e.altKey || e.metaKey || !machine) return [];
    const named = machine.keyCodes(e.key);  // the module's key table
    if (named) return named;
    if (e.key.length === 1 && e.key.charCodeAt(0) < 128) return [e.key.charCodeAt(0)];
    return [];
  }

  function press(codes) {
    if (!machine || codes.length === 0) return;
    if (stats.state === 'ended') return;
    if (stats.state === 'menu') showStartedAt = performance.now();
    for (const c of codes) machine.pressKey(c);
    if (machine.idleReason === 1 || stats.state === 'menu') runMachine();
    else pace();
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
  }

  function playAgain() {
    if (stats.state === 'ended') boot();
  }

  document.addEventListener('keydown', (e) => {
    if (e.key === 'F11') {
      e.preventDefault();
      toggleFullScreen();
      return;
    }
    gesture();
    if (stats.state === 'ended' && (e.key === 'Enter' || e.key === ' ')) {
      e.preventDefault();
      playAgain();
      return;
    }
    const codes = dosCodes(e);
    if (codes.length) {
      e.preventDefault();
      press(codes);
    }
  });
  // Clicks and taps anywhere but on the how-to line.
  const onShow = (e) => !help.contains(e.target);
  document.addEventListener('click', (e) => {
    if (!onShow(e)) return;
    gesture();
    if (stats.state === 'menu') press(['1'.charCodeAt(0)]);
    else if (stats.state === 'ended') playAgain();
    else showHelp(true);
  });
  document.addEventListener('dblclick', (e) => {
    if (onShow(e)) toggleFullScreen();
  });
  document.addEventListener('touchstart', (e) => {
    if (!onShow(e)) return;
    gesture();
    if (e.touches.length >= 2 && stats.state === 'show') {
      e.preventDefault();
      press([EscapeCode]);
    }
  }, { passive: false });
  document.addEventListener('mousemove', () => {
    if (stats.state === 'show') showHelp(true);
  });
  buttons.full.addEventListener('click', toggleFullScreen);
  buttons.end.addEventListener('click', () => press([EscapeCode]));
  buttons.again.addEventListener('click', playAgain);
  gentleBox.addEventListener('change', () => {
    if (machine) machine.setGentle(gentleBox.checked);
    dirty = true;
    wake();
    gentleBox.blur();  // keys go to the show
  });
  window.addEventListener('resize', resize);
  // Shown again: draw the picture of now at once.
  document.addEventListener('visibilitychange', () => {
    dirty = true;
    pace();
    wake();
  });
  // Timers still run (if slowly) in a background tab, where nothing draws.
  setInterval(pace, 250);

  // --- Tests -----------------------------------------------------------------------

  // Bytes as base64, in slices (String.fromCharCode takes a bounded list).
  function base64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 32768) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
    return btoa(text);
  }

  // The pictures of the given frames ('start' for the console as the timer
  // starts), drawn in virtual time by a machine of their own through the
  // same path as the live pictures, scaled to width x height, onto a canvas
  // of that size: { frame: base64 of the canvas's RGBA pixels }.
  async function virtualPictures(frames, width, height) {
    const wanted = new Set(frames);
    const out = {};
    const c = document.createElement('canvas');
    c.width = width;
    c.height = height;
    const context = c.getContext('2d');
    const m = await LumoMachine.start(module, {
      virtual: true,
      picture(p) {
        const ticks = m.pictureTicks(p);
        const frame = ticks === 0 ? 'start' : (ticks - 1) % 4 === 0 ? (ticks - 1) / 4 : null;
        if (frame === null || !wanted.has(frame)) return;
        renderPicture(m, p, context);
        out[frame] = base64(context.getImageData(0, 0, width, height).data);
      },
    });
    if (!m.setScaledSize(width, height)) throw new Error(`no scaled picture of ${width} x ${height}`);
    m.run();
    m.pressKey('1'.charCodeAt(0));
    m.run();
    return out;
  }

  window.lumoPage = { stats, virtualPictures };

  // --- Start ---------------------------------------------------------------------

  resize();
  prepareAudio();
  WebAssembly.compile(moduleBytes()).then((compiled) => {
    module = compiled;
    return boot();
  });
})();
