// page.js - the show in a browser tab: its sound through an AudioWorklet,
// its picture on the canvas (screen.js), the keys, clicks and touches it
// takes, and the player (pause, seeks, scenes, volume, the seek bar).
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
// The player.  Once the show runs, the keys are the window's and the
// terminal's (player/player.h, asked of the module: Space, Left/Right,
// ',' and '.', PgUp/PgDn and [ ], Home, q, m, 9/0, f, s); at the menu they
// stay the menu's.  A seek runs a new instance of the module in virtual
// time up to the picture of its frame (machine.js: catchUp), its sound card
// taking up the scout's newest state at or before it (a fourth of a
// second of chip at most), then goes on in granted time: the worklet's
// queue is emptied and the heard position set to that picture's sample, so
// that the picture and the sound from there are exactly an uninterrupted
// run's.  A spare instance is kept ready, so that a seek waits for nothing.
// Pause holds the worklet (silence at the next render quantum, the queue
// kept); the audio clock then stands still, and the show with it.  The
// volume is a gain after the worklet.  The seek bar under the picture (the
// whole show, its seven scenes marked from the module's table, the time,
// the scene, the volume) shows for two seconds after each change, while
// paused, and while the pointer or the focus is on it; a click, a drag or
// a touch on it seeks to the frame under the pointer.  ?t=TIME starts the
// show at that moment (the module's parse_start: seconds, m:ss, frame:N).
//
// Test hooks: window.lumoPage.stats (what the live run saw),
// window.lumoPage.virtualPictures(frames, width, height) (pictures of given
// frames drawn in virtual time through the 2D canvas path),
// window.lumoPage.still(frame) (that frame's picture drawn in virtual time
// on the page's own canvas, which keeps it), window.lumoPage.audio()
// (the audio context, to suspend it as a browser would) and
// window.lumoPage.output() (the node the sound leaves the page through, to
// listen to it).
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
  const ScoutSliceMs = 4;  // the scout's turn on the page's thread, between other work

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
  const bar = {
    root: document.getElementById('bar'),
    play: document.getElementById('bar-play'),
    time: document.getElementById('bar-time'),
    track: document.getElementById('bar-track'),
    played: document.getElementById('bar-played'),
    knob: document.getElementById('bar-knob'),
    scene: document.getElementById('bar-scene'),
    volume: document.getElementById('bar-volume'),
  };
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
    // The player.
    paused: false,
    volume: 100,          // percent
    muted: false,
    seeks: 0,             // seeks landed
    target: -1,           // the frame the last seek went to
    seekMs: [],           // for each seek, from its key, click or touch to its picture drawn on the canvas
    seekShownMs: [],      // ... to the start of the animation frame that shows it
    silenceMs: [],        // for each pause, from its key to the first silent sample leaving the browser
    screenshots: [],      // the names of the pictures saved
    barShown: false,      // the seek bar is in view
    scoutStates: 0,       // states the scout has kept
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
  let rules = null;       // the player's tables (machine.rules())

  // The player's state.
  const player = {
    paused: false,
    volume: 100,
    muted: false,
    music: false,         // the menu chose music: seeks take up the scout's states
    keysGiven: [],        // the DOS codes given before the show's timer started
    menuAnswer: [],       // of those, the ones the program read: a seek's run is given them
    startFrame: -1,       // ?t=: where the show starts
    changedAt: -Infinity, // performance.now() of the last change the bar shows
    movedAt: -Infinity,   // ... and of the last movement of the mouse, or a tap
    seeking: false,       // a seek waits for its instance
    target: -1,           // the frame it goes to (the newest asked for)
    askedAt: 0,           // the time stamp of the key, click or touch that asked for it
    landed: false,        // a seek has landed: the next picture may be older than the last
    holdAt: 0,            // the time stamp of the key that paused, until its silence is heard
    pausedSample: 0,      // without sound: the page's clock where it was paused
    pauseHeard: 0,        // what was heard at the pause (or where a seek while paused landed)
    dragging: false,      // a pointer drags the bar's knob
    over: false,          // a mouse is over the bar
  };
  let scout = null;       // LumoScout: the sound card's states for seeks with music
  let spare = null;       // a promise of a fresh machine, for the next seek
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
    rules = machine.rules();
    resetPlayer();
    resetAudioClock(0);
    pageClockStart = 0;
    soundEnded = false;
    drawn = { picture: -1, ticks: -1 };
    runMachine();
    spare = freshMachine();
  }

  // A machine that has never run, for a seek, ready to draw at the
  // canvas's size.
  function freshMachine() {
    const made = LumoMachine.start(module, { virtual: false }).then((m) => {
      screen.ready(m);
      return m;
    });
    made.catch(() => {});  // a failure is met by the seek that takes it
    return made;
  }

  // Runs the machine until it idles; notes when the show starts and ends.
  // Outside the show the live screen is drawn, so any run may change it;
  // in the show the picture follows the audio clock by itself.
  function runMachine() {
    const result = machine.run();
    if (machine.timerState() === 1 && stats.state === 'menu') showStarts();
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
    // The player's volume: a gain after the worklet.
    const gain = new GainNode(context);
    node.connect(gain).connect(context.destination);
    audio = { context, node, gain, rate: context.sampleRate, generation: 0, clock: null, base: 0,
              wanted: 'suspended', ran: false, pausedAt: 0, tried: 0 };
    applyVolume();
    // Quiet until a gesture starts the show (a browser may have let the
    // context run at once).
    context.suspend();
    resetAudioClock(0);
    node.port.onmessage = (e) => {
      if (!audio || e.data.generation !== audio.generation) return;  // a report from before a replay
      audio.clock = e.data;
      stats.underruns = e.data.underruns;
      stats.played = e.data.played;
      if (e.data.silentFrom >= 0 && player.holdAt) silenceHeard(e.data.silentFrom);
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

  // A new show, or a seek's new run whose sound starts at chip sample
  // base: the worklet forgets what it had (it keeps its hold), and the
  // audio clock starts at base.
  function resetAudioClock(base) {
    if (!audio) {
      setPageClock(base);
      return;
    }
    ++audio.generation;
    audio.base = base;
    audio.clock = { played: 0, queued: 0, time: 0, underruns: 0, held: player.paused };
    audio.node.port.postMessage({ reset: audio.generation, hold: player.paused });
  }

  // Without sound: the page's own clock at chip sample s now (held there
  // while paused).
  function setPageClock(s) {
    player.pausedSample = s;
    pageClockStart = s > 0 || stats.state === 'show' ? performance.now() - (s / ChipRate) * 1000 : 0;
  }

  // No sound from now on: the page's clock goes on from where the sound was.
  function dropAudio() {
    if (!audio) return;
    if (stats.state === 'show') setPageClock(audioSample());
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
  // A seek's run starts the count at its first sample; while the player
  // holds the worklet nothing more is played.
  function audioSample() {
    if (!audio) {
      if (player.paused) return player.pausedSample;
      return pageClockStart ? ((performance.now() - pageClockStart) / 1000) * ChipRate : 0;
    }
    const c = audio.clock;
    const since = Math.max(0, audio.context.currentTime - c.time) * audio.rate;
    const played = c.played + Math.min(since, playable(c));
    return audio.base + (played * ChipRate) / audio.rate;
  }

  // How far the clock may move on past a report: what was queued, or
  // nothing once the worklet holds (or is about to).
  const playable = (c) => (c.held || player.paused ? 0 : c.queued);

  // What is heard now, in chip samples from the show's start.  Where the
  // browser tells which context time its output plays at which moment
  // (getOutputTimestamp), that moment moved on to now (while the context
  // runs; by a tenth of a second at most, should the browser be slow to
  // tell), from the worklet's last report: smooth between the reports,
  // latency included.  Otherwise the played position less the output's
  // latency, which moves on with currentTime (in steps of the browser's
  // audio buffers).
  // While paused it never goes back from where it was at the pause (the
  // clock stops at once there, the worklet's report of where it stopped
  // comes a little later).
  function heardSample() {
    const heard = heardNow();
    return player.paused ? Math.max(heard, player.pauseHeard) : heard;
  }

  function heardNow() {
    if (!audio) return audioSample();
    const context = audio.context, c = audio.clock;
    const stamp = context.state === 'running' && context.getOutputTimestamp ? context.getOutputTimestamp() : null;
    if (!stamp || !(stamp.performanceTime > 0)) {
      const latency = context.outputLatency || context.baseLatency || 0;
      return audioSample() - latency * ChipRate;
    }
    const time = stamp.contextTime + Math.min(0.1, Math.max(0, (performance.now() - stamp.performanceTime) / 1000));
    const played = c.played + Math.min((time - c.time) * audio.rate, playable(c));
    return audio.base + (played * ChipRate) / audio.rate;
  }

  // --- Pacing: the machine kept a lead ahead of the audio clock ----------------

  // Grants the machine time up to the lead beyond the audio clock, runs it,
  // sends the worklet what it generated, and lets the picture follow.
  // Called at every worklet report, at keys, and from a slow timer; not
  // while a seek waits for its machine.
  function pace() {
    if (stats.state !== 'show' || !machine || player.seeking) return;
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
    if (player.askedAt && stats.seekMs.length > stats.seekShownMs.length) {
      // The animation frame after the task that drew the seek's picture:
      // the browser puts that picture on the screen with this frame.
      stats.seekShownMs.push(performance.now() - player.askedAt);
      player.askedAt = 0;
    }
    if (!machine || stats.state === 'still' || player.seeking) return;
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

  // The frame of the picture on the canvas (0 before the show's first).
  const shownFrame = () => Math.max(0, LumoMachine.frameOfTicks(drawn.ticks));

  // What the live run saw, for the tests: frames in order, and how far the
  // picture is from the audio clock.
  function notePicture(ticks) {
    const frame = LumoMachine.frameOfTicks(ticks);
    if (frame < stats.lastFrame && !player.landed) ++stats.framesBackwards;
    player.landed = false;
    if (frame !== stats.lastFrame) frameShown(frame);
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
      show: 'Space pauses · ← → 5 s · , . a frame · PgUp PgDn scenes · m, 9 0 sound · s saves the picture · Esc or q ends · f, F11 or a double-click: full screen',
      ended: 'Enter, a click or Play again: the show once more',
      failed: '',
      still: '',
    },
    touch: {
      loading: 'Loading the show…',
      menu: 'Tap the picture or Music for the show with music, No sound for the show without',
      show: 'Tap the picture for the bar, tap or drag the bar to seek · Tap with two fingers, or End, to end the show',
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
    showBar();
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
    placeBar();
  }

  function hideHelpSoon() {
    clearTimeout(helpTimer);
    helpTimer = setTimeout(() => {
      if (stats.state === 'show' && !help.contains(document.activeElement)) help.classList.add('hidden');
      placeBar();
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
    if (stats.state === 'menu') {
      showStartedAt = performance.now();
      player.keysGiven.push(...codes);
    }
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

  // A control of the how-to line or the bar (the box, a button) has the
  // focus.
  const onControl = (e) => e.target instanceof Element && (help.contains(e.target) || bar.root.contains(e.target)) &&
                           e.target.matches('input, button');

  // Every key comes here, in this order: the page's own keys (F11; Tab,
  // Space and Enter on the controls of the how-to line and the bar, so that
  // they are reached and used by keyboard), then, after Enter or Space has
  // played the show again where it ended, the player's keys while the show
  // runs (the module's key table, then its player's table of actions), and
  // last the keys of the program itself.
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
      if (stats.state === 'show' && playerKey(codes, e.timeStamp, e.repeat)) return;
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
  // Clicks and taps anywhere but on the how-to line and the bar.
  const onShow = (e) => !help.contains(e.target) && !bar.root.contains(e.target);
  document.addEventListener('click', (e) => {
    if (!onShow(e)) return;
    gesture();
    if (stats.state === 'menu') press(['1'.charCodeAt(0)]);
    else if (stats.state === 'ended') playAgain();
    else {
      showHelp(true);
      pointerMoved();
    }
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
    if (stats.state !== 'show') return;
    showHelp(true);
    pointerMoved();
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

  // --- The player ------------------------------------------------------------------

  // A fresh start: not paused, no seek; the volume stays as it was set.
  function resetPlayer() {
    Object.assign(player, {
      paused: false, music: false, keysGiven: [], menuAnswer: [], changedAt: -Infinity, movedAt: -Infinity,
      seeking: false, target: -1, askedAt: 0, landed: false, holdAt: 0, pausedSample: 0, pauseHeard: 0,
      dragging: false,
    });
    stats.paused = false;
  }

  // The show's timer has started: the menu has had its answer, which a
  // seek's run is given again (the keys it read), and has chosen music or
  // not; ?t= seeks at once.
  function showStarts() {
    const unread = machine.keysWaiting();
    player.menuAnswer = player.keysGiven.slice(0, Math.max(0, player.keysGiven.length - unread));
    player.music = machine.chipWritten();
    setState('show');
    if (player.startFrame >= 0) seekTo(player.startFrame, performance.now());
  }

  // A key of the show's DOS codes, at time stamp `at`: true when it was the
  // player's (carried out), false for the program's own.  Esc ends the show
  // as q does.
  function playerKey(codes, at, repeat) {
    const action = codes.length === 1 && codes[0] === EscapeCode ? rules.actions.quit : machine.actionOfKey(codes);
    if (action === rules.actions['pass-on']) return false;
    if (repeat && !machine.repeats(action)) return true;  // a held key acts once
    act(action, at);
    return true;
  }

  // Carries out a player's action (a number of rules.actions).
  function act(action, at) {
    const a = rules.actions;
    switch (action) {
      case a.pause: setPaused(!player.paused, at); return;
      case a.quit: press([EscapeCode]); return;
      case a.mute: case a['volume-down']: case a['volume-up']: setVolume(action); return;
      case a['full-screen']: toggleFullScreen(); return;
      case a.screenshot: saveScreenshot(); return;
      default: break;
    }
    if (!machine.isSeek(action)) return;
    // A step pauses: it is how one looks at one frame after another.
    if (action === a['step-back'] || action === a['step-forward']) setPaused(true, at);
    seekTo(machine.seekFrame(action, player.seeking ? player.target : shownFrame()), at);
  }

  // Pause and play: the worklet holds (the queue kept, nothing played) or
  // goes on; without sound the page's clock stands or goes on.
  function setPaused(on, at) {
    if (player.paused === on || stats.state !== 'show') return;
    if (on) {
      player.pauseHeard = heardSample();
      if (!audio) player.pausedSample = audioSample();
    } else if (!audio) {
      setPageClock(player.pausedSample);
    }
    player.paused = stats.paused = on;
    if (audio) {
      audio.node.port.postMessage({ hold: on });
      player.holdAt = on ? at || performance.now() : 0;
    }
    changed();
    if (!on) pace();
  }

  // The worklet's first silent sample of a hold, at context time t, leaves
  // the browser at the moment the output's time stamp tells (the output's
  // latency after it was made).
  function silenceHeard(t) {
    const context = audio.context;
    const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
    const latency = context.outputLatency || context.baseLatency || 0;
    const at = stamp && stamp.performanceTime > 0 ? stamp.performanceTime + (t - stamp.contextTime) * 1000
                                                  : performance.now() + (t - context.currentTime + latency) * 1000;
    stats.silenceMs.push(at - player.holdAt);
    player.holdAt = 0;
  }

  function setVolume(action) {
    const a = rules.actions;
    if (action === a.mute) {
      player.muted = !player.muted;
    } else {
      const step = action === a['volume-up'] ? rules.volumeStep : -rules.volumeStep;
      player.volume = Math.min(rules.maxVolume, Math.max(0, player.volume + step));
      player.muted = false;
    }
    stats.volume = player.volume;
    stats.muted = player.muted;
    applyVolume();
    changed();
  }

  function applyVolume() {
    if (audio) audio.gain.gain.value = player.muted ? 0 : player.volume / 100;
  }

  // Seeks to frame, asked for at time stamp `at`: the spare machine (or a
  // new one, when it is not ready yet) catches up to its picture, and takes
  // the place of the machine that ran.  Asked again while it waits for its
  // machine, it goes to the newest frame asked for.
  async function seekTo(frame, at) {
    if (stats.state !== 'show') return;
    player.target = Math.min(Math.max(frame, 0), rules.lastFrame);
    player.askedAt = at || performance.now();
    changed();
    if (player.seeking) return;
    player.seeking = true;
    let m;
    try {
      m = await (spare || freshMachine());
    } catch (e) {
      player.seeking = false;
      say('seek', `The show cannot seek: ${e && e.message ? e.message : e}`);
      return;
    }
    spare = null;
    if (stats.state !== 'show') {  // ended meanwhile
      player.seeking = false;
      return;
    }
    land(m);
    spare = freshMachine();
  }

  // Machine m, never run, caught up to the frame player.target and made the
  // one that runs: its picture drawn at once, its sound from there.
  function land(m) {
    const started = performance.now();
    const frame = player.target;
    const pass = m.passOfFrame(frame);
    m.setGentle(gentleBox.checked);
    if (audio) m.setOutputRate(audio.rate);
    const result = m.catchUp(pass, player.music && scout ? scout.stateAt(pass) : null, player.menuAnswer);
    machine = m;
    player.seeking = false;
    player.landed = true;
    soundEnded = false;
    drawn = { picture: -1, ticks: -1 };
    dirty = true;
    resetAudioClock(m.soundNow());
    player.pauseHeard = m.soundNow();
    stats.target = frame;
    ++stats.seeks;
    if (result === 'ended') {  // the show's last picture: its end
      finishSound();
      setState('ended');
      return;
    }
    drawPicture();
    stats.seekMs.push(performance.now() - player.askedAt);
    wake();  // the animation frame that shows it notes its time
    paceNow();
    stats.workMs += performance.now() - started;
  }

  // 's': the picture on the canvas as --shot makes that frame, saved as a
  // PNG file (a download) named for its moment, with the chunk that gives
  // its pixels' shape.
  async function saveScreenshot() {
    if (drawn.picture < 0) return;
    const frame = shownFrame();
    const name = machine.screenshotName(frame);
    const canvas = document.createElement('canvas');
    canvas.width = LumoMachine.FrameWidth;
    canvas.height = LumoMachine.FrameHeight;
    canvas.getContext('2d').putImageData(new ImageData(machine.shot(drawn.picture, frame), canvas.width, canvas.height), 0, 0);
    const aspect = machine.aspectChunk();
    const blob = await new Promise((done) => canvas.toBlob(done, 'image/png'));
    if (!blob) return;
    const png = new Uint8Array(await blob.arrayBuffer());
    const ihdr = String.fromCharCode(...png.subarray(12, 16)) === 'IHDR';
    const parts = ihdr ? [png.subarray(0, aspect.at), aspect.bytes, png.subarray(aspect.at)] : [png];
    const url = URL.createObjectURL(new Blob(parts, { type: 'image/png' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    stats.screenshots.push(name);
  }

  // The scout: its slices on the page's thread, a few milliseconds at a
  // time, until it has run the whole show.
  async function startScout() {
    try {
      scout = await LumoScout.start(module);
    } catch (e) {
      return;  // no states: seeks run the chip from the show's start
    }
    const turn = () => {
      const started = performance.now();
      let more = true;
      while ((more = scout.step()) && performance.now() - started < ScoutSliceMs) {}
      stats.scoutStates = scout.states.length;
      if (stats.state === 'show') stats.workMs += performance.now() - started;
      if (more) setTimeout(turn, 0);
    };
    turn();
  }

  // ?t=TIME: where the show starts, read by the module; a time it cannot
  // read is said on the page, and the show starts at its beginning.
  function readStart() {
    if (!params.has('t')) return;
    const text = params.get('t');
    player.startFrame = machine.parseStart(text);
    if (player.startFrame < 0)
      say('start', `The address asks to start at "${text}", which is no time of the show (seconds, m:ss or ` +
                   `frame:N, up to ${machine.timeText(rules.lastFrame)}): it starts at its beginning.`);
  }

  // --- The seek bar ---

  // A change the bar shows: it comes into view for a while.
  function changed() {
    player.changedAt = performance.now();
    showBar();
  }

  function pointerMoved() {
    player.movedAt = performance.now();
    showBar();
  }

  // The scenes' marks on the bar, from the module's table.
  function markScenes() {
    for (const s of rules.scenes) {
      if (s.first === 0) continue;
      const mark = document.createElement('div');
      mark.className = 'mark';
      mark.style.left = `${(100 * s.first) / (rules.lastFrame + 1)}%`;
      mark.title = s.name;
      bar.track.insertBefore(mark, bar.knob);
    }
    bar.track.setAttribute('aria-valuemax', String(rules.lastFrame));
    bar.root.title = rules.keyHelps.map(([keys, meaning]) => `${keys}: ${meaning}`).join('\n');
  }

  // The bar in view or not: in the show, while paused, for the status's
  // seconds after a change or a movement of the pointer, and while the
  // pointer or the focus is on it.
  let barTimer = 0;
  function showBar() {
    const now = performance.now();
    const since = Math.min(now - player.changedAt, now - player.movedAt);
    const ms = (rules ? rules.statusSeconds : 2) * 1000;
    const held = player.paused || player.dragging || player.over || bar.root.contains(document.activeElement);
    const inShow = stats.state === 'show';
    const wanted = inShow && (held || since < ms);
    bar.root.hidden = !inShow;
    bar.root.classList.toggle('hidden', !wanted);
    clearTimeout(barTimer);
    if (wanted && !held) barTimer = setTimeout(showBar, ms - since + 20);
    if (wanted) updateBar(player.seeking ? player.target : shownFrame());
    stats.barShown = wanted;
    placeBar();
  }

  // Above the how-to line while that is in view.
  function placeBar() {
    const above = !help.classList.contains('hidden') && stats.state === 'show';
    const bottom = above ? `${help.offsetHeight}px` : '0px';
    if (bar.root.style.bottom !== bottom) bar.root.style.bottom = bottom;
  }

  // The picture on the canvas is of a new frame.
  function frameShown(frame) {
    if (stats.barShown && frame >= 0) updateBar(frame);
  }

  // What the bar tells of frame: the time, the scene, the position, the
  // pause, the volume.
  function updateBar(frame) {
    if (!rules) return;
    const time = machine.timeText(frame);
    const scene = rules.scenes[machine.sceneAt(frame)].name;
    const at = `${(100 * frame) / (rules.lastFrame + 1)}%`;
    const text = (el, t) => {
      if (el.textContent !== t) el.textContent = t;
    };
    text(bar.time, `${time} / ${machine.timeText(rules.lastFrame + 1)}`);
    text(bar.scene, scene);
    text(bar.volume, player.muted ? 'muted' : `vol ${player.volume}%`);
    text(bar.play, player.paused ? '▶' : '❚❚');
    bar.play.setAttribute('aria-label', player.paused ? 'Play' : 'Pause');
    bar.played.style.width = at;
    bar.knob.style.left = at;
    bar.track.setAttribute('aria-valuenow', String(frame));
    bar.track.setAttribute('aria-valuetext', `${time}, ${scene}`);
  }

  // The frame under the pointer on the bar.
  function frameUnder(e) {
    const r = bar.track.getBoundingClientRect();
    const f = Math.floor(((e.clientX - r.left) / r.width) * (rules.lastFrame + 1));
    return Math.min(Math.max(f, 0), rules.lastFrame);
  }

  bar.play.addEventListener('click', (e) => {
    gesture();
    setPaused(!player.paused, e.timeStamp);
  });
  bar.track.addEventListener('pointerdown', (e) => {
    if (stats.state !== 'show' || e.button > 0) return;
    gesture();
    bar.track.setPointerCapture(e.pointerId);
    player.dragging = true;
    seekTo(frameUnder(e), e.timeStamp);
  });
  bar.track.addEventListener('pointermove', (e) => {
    if (!player.dragging) return;
    const f = frameUnder(e);
    if (f !== player.target) seekTo(f, e.timeStamp);
  });
  for (const type of ['pointerup', 'pointercancel', 'lostpointercapture'])
    bar.track.addEventListener(type, () => {
      if (!player.dragging) return;
      player.dragging = false;
      showBar();
    });
  bar.root.addEventListener('pointerenter', (e) => {
    if (e.pointerType !== 'mouse') return;
    player.over = true;
    showBar();
  });
  bar.root.addEventListener('pointerleave', () => {
    player.over = false;
    showBar();
  });
  bar.root.addEventListener('focusin', showBar);
  bar.root.addEventListener('focusout', () => setTimeout(showBar, 0));  // the focus has moved by then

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

  window.lumoPage = { stats, virtualPictures, still, audio: () => audio && audio.context, output: () => audio && audio.gain };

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
    markScenes();
    readStart();
    startScout();
    await openAudio();
    setState('menu');
  })();
})();
