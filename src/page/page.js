// page.js - the show in a browser tab: its sound through an AudioWorklet,
// its picture on the canvas (screen.js), and the keys, clicks and touches
// it takes.
//
// Sound.  An audio context at the chip's 49716 Hz where the browser gives
// one (the samples go out as they are); otherwise, or at ?rate=N, at that
// rate, the machine resampling (devices/sound's sinc resampler).  A rate
// that the browser or the module refuses is said on the page, and the
// browser's own rate (then the chip's) is tried instead.
//
// Time.  The audio clock paces everything.  The worklet reports how far it
// has played; the pacing loop grants the machine the chip samples up to a
// short lead beyond that (LeadInView, more in a background tab), so the
// show runs that much ahead of what is heard and the sound never runs dry;
// and the drawing loop shows the picture whose time the sound has reached
// (the machine keeps the last pictures with their times), so picture and
// sound share one clock and never drift.  The show never skips a frame:
// the machine runs every tick in order, and a slow tab only draws less
// often.
//
// Suspensions.  A browser may suspend or interrupt a running context by
// itself (a call, a change of audio device, a background policy).  The
// audio clock then stands still, and so does the show: the picture stays
// where the sound stopped, the page says so and asks the context to go on
// at every chance (at once, every second while the tab is in view, at any
// key, click or tap, when the tab is shown again); the sound goes on from
// where it stopped and the picture with it.  Only a context that has never
// run gives way, a second after the show's start, to the page's own clock
// (silently, and the page says so).
//
// Test hooks: window.lumoPage.stats (what the live run saw),
// window.lumoPage.virtualPictures(frames, width, height) (pictures of given
// frames drawn in virtual time through the 2D canvas path),
// window.lumoPage.still(frame) (that frame's picture drawn in virtual time
// on the page's own canvas, which keeps it) and window.lumoPage.audio()
// (the audio context, to suspend it as a browser would).
'use strict';

(() => {
  const ChipRate = LumoMachine.ChipRate;
  const SecondsPerFrame = (4 * 16384) / 1193182;  // four timer ticks
  const LeadInView = 0.1;      // seconds generated ahead of the audio clock
  const LeadHidden = 1.5;      // in a background tab (timers slow to 1 Hz)
  const HelpSeconds = 6;       // the how-to line hides itself after this
  const StartSeconds = 1;      // a context that has not run by then gives way
  const RetrySeconds = 1;      // between requests to a paused context to go on
  const EscapeCode = 27;  // what DOS reads for Esc

  const help = document.getElementById('help');
  const text = document.getElementById('text');
  const notice = document.getElementById('notice');
  const buttons = {
    music: document.getElementById('music'),
    silent: document.getElementById('silent'),
    end: document.getElementById('end'),
    again: document.getElementById('again'),
    full: document.getElementById('full'),
  };
  const gentleBox = document.getElementById('gentle');
  const params = new URLSearchParams(location.search);
  // A switch in the address: on as ?name or ?name=1 (or on, yes, true),
  // off as ?name=0 (or off, no, false) or when absent.
  const switchedOn = (name) => params.has(name) && !/^(0|off|no|false)$/i.test(params.get(name));
  gentleBox.checked = switchedOn('gentle');
  // The audio context's rate: the chip's own unless the address asks for
  // another (?rate=48000: the resampled sound, as a browser that refuses
  // 49716 Hz gets it).
  const wantedRate = params.has('rate') ? Number(params.get('rate')) : ChipRate;

  const stats = {
    state: 'loading',     // loading, menu, show, ended, failed (and still, for a test)
    outputRate: 0,        // the audio context's rate (0: no sound output)
    underruns: 0,         // gaps in the sound (from the worklet)
    played: 0,            // output frames played
    peak: 0,              // the largest sample sent to the output (0 to 1)
    suspensions: 0,       // times the browser paused the sound during the show
    suspendedMs: 0,       // how long it stayed paused, all told
    pictures: 0,          // pictures shown during the show (drawn, or equal to the canvas)
    canvasDraws: 0,       // pictures put on the canvas during the show
    lastFrame: -2,        // the frame of the picture on the canvas
    framesBackwards: 0,   // pictures drawn older than the one before
    maxSkew: 0,           // most frames between the picture and the audio clock
    skewSamples: 0,
    ticks: 0,             // ticks the show has processed
    firstPictureMs: -1,   // from the click or key that started the show to frame 0 drawn
    workMs: 0,            // time the page's own code took during the show (running the
                          // machine, rendering and scaling, drawing the canvas)
    drawing: '',          // how the canvas is drawn: '2d' or 'webgl'
    notices: [],          // what the page has said it could not do
  };

  let module = null;
  let machine = null;
  let audio = null;       // { context, node, rate, generation, clock, wanted, ran, pausedAt, tried }
  let pageClockStart = 0; // performance.now() at chip sample 0 of the page's own clock
  let showStartedAt = 0;  // performance.now() of the gesture that started it
  let drawn = { picture: -1, ticks: -1 };
  let dirty = true;
  let helpTimer = 0;
  let soundEnded = false;
  let touch = matchMedia('(pointer: coarse)').matches;

  // --- What the page could not do ---------------------------------------------

  // Content-Security-Policy refusals, as the browser reports them: what
  // they blocked ('wasm-eval', 'blob', 'data', a URL).
  const blocked = [];
  document.addEventListener('securitypolicyviolation', (e) => blocked.push(String(e.blockedURI)));

  // Says on the page, in the line at the bottom, what did not work and what
  // the page does instead; the line stays in view a while.  key: a notice
  // of that key replaces the one before (null: a notice taken back).
  const said = new Map();
  function say(key, message) {
    if (message) said.set(key, message);
    else said.delete(key);
    notice.textContent = [...said.values()].join(' ');
    notice.hidden = said.size === 0;
    stats.notices = [...said.values()];
    if (message) showHelp(stats.state === 'show');
  }

  // Whether the page's policy refuses scripts from blob: URLs: a worklet's
  // refusal is reported nowhere, so a script element of that kind is tried
  // (its refusal is).
  function blobsRefused() {
    return new Promise((done) => {
      const url = URL.createObjectURL(new Blob([';'], { type: 'text/javascript' }));
      const script = document.createElement('script');
      const end = (refused) => {
        script.remove();
        URL.revokeObjectURL(url);
        setTimeout(() => done(refused || blocked.includes('blob')), 0);  // the report comes as a task
      };
      script.onload = () => end(false);
      script.onerror = () => end(true);
      script.src = url;
      document.head.appendChild(script);
    });
  }

  // The load failed: the message instead of the how-to, nothing to press.
  function fail(message) {
    setState('failed');
    say('load', `The show cannot start: ${message}`);
  }

  function loadError(e) {
    if (blocked.includes('wasm-eval') || /Content.Security.Policy/i.test(String(e && e.message)))
      return "this page's Content-Security-Policy does not let it run WebAssembly (its script-src needs 'wasm-unsafe-eval').";
    if (!window.WebAssembly) return 'this browser has no WebAssembly.';
    return `${e && e.message ? e.message : e}`.replace(/\.*$/, '.');
  }

  // --- The module ------------------------------------------------------------

  function moduleBytes() {
    const base64 = document.getElementById('module').textContent.trim();
    const binary = atob(base64);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // A fresh machine at the menu: a new instance is the program loaded anew.
  async function boot() {
    machine = await LumoMachine.start(module, { virtual: false });
    machine.setGentle(gentleBox.checked);
    if (audio) machine.setOutputRate(audio.rate);
    resetAudioClock();
    pageClockStart = 0;
    soundEnded = false;
    drawn = { picture: -1, ticks: -1 };
    runMachine();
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

  // --- Sound -------------------------------------------------------------------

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

  // A context at rate Hz (undefined: the browser's own), or the reason
  // the browser gave for refusing it.
  function newContext(Context, rate) {
    try {
      const options = { latencyHint: 'interactive' };
      if (rate !== undefined) options.sampleRate = rate;
      return { context: new Context(options) };
    } catch (e) {
      return { refused: e };
    }
  }

  // Opens the sound: a context at the wanted rate, or at the browser's own
  // and then the chip's when the browser or the module refuses one (each
  // refusal said on the page), with the worklet in it.  Without any, the
  // page's clock paces the show silently, and the page says why.
  async function openAudio() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) {
      say('sound', 'No sound: this browser has no Web Audio.');
      return;
    }
    const refusals = [];
    let context = null;
    for (const rate of [wantedRate, undefined, ChipRate]) {
      if (context) break;
      const made = newContext(Context, rate);
      if (made.refused) {
        refusals.push(`the browser refuses a rate of ${rate} Hz`);
        continue;
      }
      if (!machine.setOutputRate(made.context.sampleRate)) {
        refusals.push(`the show cannot make its sound at ${made.context.sampleRate} Hz`);
        made.context.close();
        continue;
      }
      context = made.context;
    }
    if (!context) {
      say('sound', `No sound: ${refusals.join(', ')}.`);
      return;
    }
    if (refusals.length)
      say('rate', `The sound plays at ${context.sampleRate} Hz: ${refusals.join(', ')}.`);
    if (!context.audioWorklet || !window.AudioWorkletNode) {
      context.close();
      say('sound', 'No sound: this browser offers no AudioWorklet here (it needs https, localhost or a file).');
      return;
    }
    try {
      await loadWorklet(context);
    } catch (e) {
      context.close();
      say('sound', await blobsRefused()
        ? "No sound: this page's Content-Security-Policy does not let it load its sound worklet (its script-src needs blob:)."
        : 'No sound: the sound worklet did not load.');
      return;
    }
    const node = new AudioWorkletNode(context, 'lumo-output', {
      numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1],
    });
    node.connect(context.destination);
    audio = { context, node, rate: context.sampleRate, generation: 0, clock: null,
              wanted: 'suspended', ran: false, pausedAt: 0, tried: 0 };
    // Quiet until a gesture starts the show (a browser may have let the
    // context run at once).
    context.suspend();
    resetAudioClock();
    node.port.onmessage = (e) => {
      if (!audio || e.data.generation !== audio.generation) return;  // a report from before a replay
      audio.clock = e.data;
      stats.underruns = e.data.underruns;
      stats.played = e.data.played;
      if (stats.state === 'ended' && e.data.queued === 0) quietSound();
      pace();
    };
    context.addEventListener('statechange', soundStateChanged);
    stats.outputRate = audio.rate;
  }

  // The show wants the sound running: from its start until its sound has
  // played out.
  function playSound() {
    if (!audio) return;
    audio.wanted = 'running';
    resumeSound();
  }

  function quietSound() {
    if (!audio || audio.wanted === 'suspended') return;
    audio.wanted = 'suspended';
    audio.context.suspend();
  }

  // Asks a paused context to go on (at most once a RetrySeconds unless a
  // gesture asks: a gesture is what a browser may be waiting for).
  function resumeSound(fromGesture = true) {
    if (!audio || audio.wanted !== 'running' || audio.context.state === 'running') return;
    const now = performance.now();
    if (!fromGesture && now - audio.tried < RetrySeconds * 1000) return;
    audio.tried = now;
    audio.context.resume().catch(() => {});
  }

  // The context changed state: by the page's own wish, or paused (or
  // interrupted) by the browser, or going on again.
  function soundStateChanged() {
    if (!audio) return;
    const state = audio.context.state;
    if (state === 'running') {
      audio.ran = true;
      if (audio.pausedAt) {
        stats.suspendedMs += performance.now() - audio.pausedAt;
        audio.pausedAt = 0;
        say('paused', null);
      }
      pace();
      return;
    }
    if (audio.wanted !== 'running' || !audio.ran || state === 'closed' || audio.pausedAt) return;
    audio.pausedAt = performance.now();
    ++stats.suspensions;
    say('paused', touch ? 'The browser has paused the sound, and the show waits: tap to go on.'
                        : 'The browser has paused the sound, and the show waits: click or press a key to go on.');
    resumeSound();
  }

  // A new show: the worklet forgets the last one.
  function resetAudioClock() {
    if (!audio) return;
    ++audio.generation;
    audio.clock = { played: 0, queued: 0, time: 0, underruns: 0 };
    audio.node.port.postMessage({ reset: audio.generation });
  }

  // No sound from now on: the page's clock goes on from where the sound was.
  function dropAudio() {
    if (!audio) return;
    if (stats.state === 'show') pageClockStart = performance.now() - (audioSample() / ChipRate) * 1000;
    audio.context.close();
    audio = null;
    stats.outputRate = 0;
  }

  // Browsers start sound only from a gesture: every key, click and tap
  // calls this.
  function gesture() {
    resumeSound();
  }

  // Where the sound is now, in chip samples from the show's start: what
  // the worklet has played, moved on by the context's time since its last
  // report (never past what it has been given).
  function audioSample() {
    if (!audio) return pageClockStart ? ((performance.now() - pageClockStart) / 1000) * ChipRate : 0;
    const c = audio.clock;
    const since = Math.max(0, audio.context.currentTime - c.time) * audio.rate;
    const played = c.played + Math.min(since, c.queued);
    return (played * ChipRate) / audio.rate;
  }

  // What is heard now, in chip samples from the show's start.  Where the
  // browser tells which context time its output plays at which moment
  // (getOutputTimestamp), that moment moved on to now (while the context
  // runs; by a tenth of a second at most, should the browser be slow to
  // tell), from the worklet's last report: smooth between the reports,
  // latency included.  Otherwise the played position less the output's
  // latency, which moves on with currentTime (in steps of the browser's
  // audio buffers).
  function heardSample() {
    if (!audio) return audioSample();
    const context = audio.context, c = audio.clock;
    const stamp = context.state === 'running' && context.getOutputTimestamp ? context.getOutputTimestamp() : null;
    if (!stamp || !(stamp.performanceTime > 0)) {
      const latency = context.outputLatency || context.baseLatency || 0;
      return audioSample() - latency * ChipRate;
    }
    const time = stamp.contextTime + Math.min(0.1, Math.max(0, (performance.now() - stamp.performanceTime) / 1000));
    const played = c.played + Math.min((time - c.time) * audio.rate, c.queued);
    return (played * ChipRate) / audio.rate;
  }

  // --- Pacing: the machine kept a lead ahead of the audio clock ----------------

  // Grants the machine time up to the lead beyond the audio clock, runs it,
  // sends the worklet what it generated, and lets the picture follow.
  // Called at every worklet report, at keys, and from a slow timer.
  function pace() {
    if (stats.state !== 'show' || !machine) return;
    const started = performance.now();
    paceNow();
    followPicture();
    stats.workMs += performance.now() - started;
  }

  function paceNow() {
    if (audio && !audio.ran && performance.now() - showStartedAt > StartSeconds * 1000) {
      dropAudio();
      say('sound', 'No sound: the browser did not start it. The show plays silently.');
    }
    if (!audio && !pageClockStart) pageClockStart = performance.now();
    const now = audioSample();
    const until = now + (document.hidden ? LeadHidden : LeadInView) * ChipRate;
    // The ticks the sound has reached already at once (a machine that has
    // fallen behind catches up, drawing less often), the rest of the lead
    // one a pass, so that every tick leaves its picture however seldom
    // this runs.
    machine.grant(now);
    if (machine.idleReason === 2) runMachine();
    while (stats.state === 'show' && machine.idleReason === 2 && machine.nextTickSample() <= until) {
      machine.grant(machine.nextTickSample());
      runMachine();
    }
    sendSound();
    stats.ticks = machine.ticks();
  }

  function sendSound() {
    const samples = machine.takeOutput();
    if (!audio || samples.length === 0) return;  // nowhere to play it
    let peak = stats.peak;
    for (let i = 0; i < samples.length; ++i) peak = Math.max(peak, Math.abs(samples[i]));
    stats.peak = peak;
    audio.node.port.postMessage({ samples }, [samples.buffer]);
  }

  function finishSound() {
    if (soundEnded) return;
    soundEnded = true;
    machine.finishSound();
    sendSound();
    if (audio) audio.node.port.postMessage({ end: true });
  }

  // --- The picture ---------------------------------------------------------------

  const screen = LumoScreen.open(document.getElementById('screen'), {
    backend: params.get('draw') || 'auto',
    onSize() {
      dirty = true;
      wake();
    },
  });
  stats.drawing = screen.backend;

  // The drawing loop: animation frames, asked for only while the canvas is
  // to change (an animation frame costs the browser a composited frame even
  // when nothing is drawn, so an idle loop of them is not free).  A frame
  // that put a new picture on the canvas asks for the next one, so that
  // scenes that move at every tick are drawn at every refresh of the
  // display; the first frame that finds nothing new ends the loop, and the
  // pacing loop (a worklet report every 21 ms) starts it again through
  // followPicture when the picture of the heard time differs from the
  // canvas.  Without an audio context nothing reports, and the frames
  // themselves keep the page's clock going.
  let drawPending = false;
  function wake() {
    if (drawPending) return;
    drawPending = true;
    requestAnimationFrame(draw);
  }

  function draw() {
    drawPending = false;
    if (!machine || stats.state === 'still') return;
    const started = performance.now();
    const clockless = stats.state === 'show' && !audio;
    if (clockless) paceNow();
    const changed = drawPicture();
    if (dirty || clockless || (changed && stats.state === 'show')) wake();
    if (stats.state === 'show') stats.workMs += performance.now() - started;
  }

  // The picture the canvas should show now, and whether drawing it would
  // change the canvas.
  function wantedPicture() {
    const p = machine.pictureAt(stats.state === 'show' ? heardSample() : 0);
    const ticks = machine.pictureTicks(p);
    const same = !dirty && p === drawn.picture && ticks === drawn.ticks;
    return { p, ticks, same, unchanged: same || (!dirty && machine.isCurrent(p)) };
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

  // Draws the picture of now unless the canvas shows it; true when the
  // canvas changed.
  function drawPicture() {
    const want = wantedPicture();
    if (want.same) return false;
    if (!want.unchanged) {
      dirty = !screen.draw(machine, want.p);
      stats.drawing = screen.backend;
      if (stats.state === 'show') ++stats.canvasDraws;
    }
    drawn = { picture: want.p, ticks: want.ticks };
    if (stats.state === 'show') notePicture(want.ticks);
    return !want.unchanged;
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

  // --- State and the how-to line -------------------------------------------------

  // The how-to line for each state, in the words of a keyboard and mouse
  // and in those of a touch screen.
  const HowTo = {
    keys: {
      loading: 'Loading the show…',
      menu: '0: no sound · 1, Enter or a click: music · Esc ends · F11 or a double-click: full screen',
      show: 'Esc or a two-finger tap ends · F11 or a double-click: full screen',
      ended: 'Enter, a click or Play again: the show once more',
      failed: '',
      still: '',
    },
    touch: {
      loading: 'Loading the show…',
      menu: 'Tap the picture or Music for the show with music, No sound for the show without',
      show: 'Tap with two fingers, or End, to end the show',
      ended: 'Tap the picture, or Play again, for the show once more',
      failed: '',
      still: '',
    },
  };

  function setState(state) {
    const starting = state === 'show' && stats.state !== 'show';
    stats.state = state;
    dirty = true;
    wake();
    showControls();
    if (starting) playSound();
    if (state === 'show') hideHelpSoon();
    else showHelp(false);
  }

  // The how-to line and the buttons for the state and the kind of input.
  function showControls() {
    const state = stats.state;
    text.textContent = HowTo[touch ? 'touch' : 'keys'][state];
    buttons.music.hidden = buttons.silent.hidden = !(touch && state === 'menu');
    buttons.end.hidden = !(touch && state === 'show');
    buttons.again.hidden = state !== 'ended';
    buttons.full.hidden = !document.documentElement.requestFullscreen || state === 'failed';
    gentleBox.parentElement.hidden = state === 'failed';
  }

  function showHelp(autoHide) {
    help.classList.remove('hidden');
    clearTimeout(helpTimer);
    if (autoHide) hideHelpSoon();
  }

  function hideHelpSoon() {
    clearTimeout(helpTimer);
    helpTimer = setTimeout(() => {
      if (stats.state === 'show' && !help.contains(document.activeElement)) help.classList.add('hidden');
    }, HelpSeconds * 1000);
  }

  // --- Input -----------------------------------------------------------------------

  // The DOS codes of a key: one byte, or 0 and a scan code; none for keys
  // the show has no use for.
  function dosCodes(e) {
    if (e.ctrlKey || e.altKey || e.metaKey || !machine) return [];
    const named = machine.keyCodes(e.key);  // the module's key table
    if (named) return named;
    if (e.key.length === 1 && e.key.charCodeAt(0) < 128) return [e.key.charCodeAt(0)];
    return [];
  }

  // Keys into the machine: at the menu its answer, in the show what the
  // show takes (Esc).
  function press(codes) {
    if (!machine || codes.length === 0) return;
    if (stats.state !== 'menu' && stats.state !== 'show') return;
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
    if (stats.state === 'ended') boot().then(() => setState('menu'));
  }

  // A control of the how-to line (the box, a button) has the focus.
  const onControl = (e) => e.target instanceof Element && help.contains(e.target) && e.target.matches('input, button');

  // Every key comes here, in this order: the page's own keys (F11; Tab,
  // Space and Enter on the how-to line's controls, so that they are reached
  // and used by keyboard), then, after Enter or Space has played the show
  // again where it ended, the keys of the program itself.  Keys that control
  // the show as a player (pause, seeking, scenes) belong here too, before
  // the program's.
  function onKey(e) {
    if (e.key === 'F11') {
      e.preventDefault();
      toggleFullScreen();
      return;
    }
    if (e.key === 'Tab') {
      showHelp(stats.state === 'show');
      return;  // the browser moves the focus
    }
    if (onControl(e) && (e.key === ' ' || e.key === 'Enter')) return;  // the control's own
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
  }

  // A touch screen speaks in taps: its words on the line, the menu's two
  // choices as buttons.
  function touched() {
    if (touch) return;
    touch = true;
    showControls();
  }

  document.addEventListener('keydown', onKey);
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
    touched();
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
  help.addEventListener('focusin', () => showHelp(false));
  help.addEventListener('focusout', () => {
    if (stats.state === 'show') hideHelpSoon();
  });
  buttons.music.addEventListener('click', () => {
    gesture();
    press(['1'.charCodeAt(0)]);
  });
  buttons.silent.addEventListener('click', () => {
    gesture();
    press(['0'.charCodeAt(0)]);
  });
  buttons.full.addEventListener('click', toggleFullScreen);
  buttons.end.addEventListener('click', () => press([EscapeCode]));
  buttons.again.addEventListener('click', playAgain);
  gentleBox.addEventListener('change', () => {
    if (machine) machine.setGentle(gentleBox.checked);
    dirty = true;
    wake();
  });
  // Shown again: ask a paused context to go on, draw the picture of now.
  const shownAgain = () => {
    if (document.hidden) return;
    resumeSound();
    dirty = true;
    pace();
    wake();
  };
  document.addEventListener('visibilitychange', shownAgain);
  window.addEventListener('pageshow', shownAgain);
  // Timers still run (if slowly) in a background tab, where nothing draws;
  // in view they also ask a paused context to go on.
  setInterval(() => {
    if (!document.hidden) resumeSound(false);
    pace();
  }, 250);

  // --- Tests -----------------------------------------------------------------------

  // Bytes as base64, in slices (String.fromCharCode takes a bounded list).
  function base64(bytes) {
    let out = '';
    for (let i = 0; i < bytes.length; i += 32768) out += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
    return btoa(out);
  }

  // A machine of its own in virtual time, answered with music at its
  // menu, calling picture(m, p, frame) with each picture of a frame
  // ('start' for the console as the timer starts) until it returns true.
  async function virtualRun(picture) {
    let done = false;
    const m = await LumoMachine.start(module, {
      virtual: true,
      picture(p) {
        const ticks = m.pictureTicks(p);
        const frame = ticks === 0 ? 'start' : (ticks - 1) % 4 === 0 ? (ticks - 1) / 4 : null;
        if (!done && frame !== null) done = picture(m, p, frame);
      },
    });
    return m;
  }

  // The pictures of the given frames, drawn in virtual time by a machine of
  // their own through the module's scaler at width x height, onto a 2D
  // canvas of that size: { frame: base64 of the canvas's RGBA pixels }.
  async function virtualPictures(frames, width, height) {
    const wanted = new Set(frames);
    const out = {};
    const c = document.createElement('canvas');
    c.width = width;
    c.height = height;
    const context = c.getContext('2d');
    const m = await virtualRun((vm, p, frame) => {
      if (!wanted.has(frame)) return false;
      const rgba = vm.renderScaled(p);
      context.putImageData(new ImageData(rgba, width, height), 0, 0);
      out[frame] = base64(context.getImageData(0, 0, width, height).data);
      return false;
    });
    if (!m.setScaledSize(width, height)) throw new Error(`no scaled picture of ${width} x ${height}`);
    m.run();
    m.pressKey('1'.charCodeAt(0));
    m.run();
    return out;
  }

  // The live show put aside and the picture of `frame`, drawn in virtual
  // time, on the page's own canvas, as the screen draws any picture; the
  // canvas keeps it (state 'still').  Resolves to the canvas's size and
  // the way it was drawn.
  async function still(frame) {
    stats.state = 'still';
    quietSound();
    const m = await virtualRun((vm, p, f) => {
      if (f !== frame) return false;
      screen.draw(vm, p);
      return true;
    });
    m.run();
    m.pressKey('1'.charCodeAt(0));
    m.run();
    return { width: screen.width, height: screen.height, drawing: screen.backend };
  }

  window.lumoPage = { stats, virtualPictures, still, audio: () => audio && audio.context };

  // --- Start ---------------------------------------------------------------------

  showControls();
  (async () => {
    try {
      module = await WebAssembly.compile(moduleBytes());
      await boot();
    } catch (e) {
      fail(loadError(e));
      return;
    }
    await openAudio();
    setState('menu');
  })();
})();
