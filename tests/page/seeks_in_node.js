// seeks_in_node.js - the page's seeks land exactly: a new instance of the
// module caught up to a frame (LumoMachine.catchUp, its sound card taking up
// a scout's state) goes on with the host program's frames and sound from
// that frame on, as an uninterrupted run has them.
//
//   node seeks_in_node.js PROGRAM MODULE.wasm WORKDIR
//
// The host records the show with music ('a') and without ('n'): frame
// hashes and the sound at the chip's rate.  The scout runs the whole show
// first.  Then, for each case of the table, a fresh instance catches up to
// the picture of frame F: its first picture must be that frame's, its
// queued sound must start at the sample of that picture's tick (pass
// pc::pass_of_frame(F) = 4F + 1, sample (4F + 1) * 16384 * 49716 / 1193182
// rounded down), and from there on, run to the end in virtual time or in
// granted time as the page grants it, every frame hash must equal the
// host's from F on and every sample the host's WAV from that sample on.
// The first difference is reported and the exit status is 1.
'use strict';

const { execFileSync } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { LumoMachine, LumoScout } = require('../../src/page/machine.js');
const { wavSamples } = require('./wav.js');

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) ++failures;
}

// The cases: the frame, music or not, the scout's state or none (the card
// run from the show's start), and how the run goes on after the seek.
//   0     the first frame: no state is that early
//   18    pass 73, the pass of the scout's first state: taken up at once
//   700   in the tunnel, 35 passes after a state
//   1150  a scene's first frame, continued in granted time
//   1000  without a state: the chip run from the start gives the same
//   2291  the last frame: the show ends right after its picture
//   500   a show without music: no state, the card silent
const Cases = [
  { frame: 0, music: true, state: true, go: 'virtual' },
  { frame: 18, music: true, state: true, go: 'virtual' },
  { frame: 700, music: true, state: true, go: 'virtual' },
  { frame: 1150, music: true, state: true, go: 'granted' },
  { frame: 1000, music: true, state: false, go: 'virtual' },
  { frame: 2291, music: true, state: true, go: 'virtual' },
  { frame: 500, music: false, state: false, go: 'granted' },
];

// The first sample of tick n: the tick clock's integer position of n
// periods of 16384 timer cycles at the chip's rate.
const tickSample = (n) => Math.floor((n * 16384 * 49716) / 1193182);

// A deterministic stream of numbers from 0 to 681: how far past the next
// tick's sample a grant reaches, less than the 682 samples of a period, so
// that each grant lets exactly one tick come, as the page's pacing grants
// in view (a grant of several ticks would let a pass process them all,
// its picture standing for more than one).
function beyond(seed) {
  let x = seed;
  return () => {
    x = (Math.imul(x, 1103515245) + 12345) >>> 0;
    return (x >>> 8) % 682;
  };
}

function host(program, work, sound) {
  const hashes = path.join(work, `host_${sound}.txt`);
  const wav = path.join(work, `host_${sound}.wav`);
  execFileSync(program, ['--headless', `--hashes=${hashes}`, `--wav=${wav}`, sound]);
  return { lines: fs.readFileSync(hashes, 'utf8').trimEnd().split('\n'), samples: wavSamples(wav) };
}

// Runs one case; returns a line for the report.
async function seek(module, scout, hosts, c) {
  const what = `frame ${c.frame}${c.music ? '' : ' without music'}${c.music && !c.state ? ' without a state' : ''}`;
  const lines = [];
  const sound = [];
  let firstTicks = -1;
  let m = null;
  m = await LumoMachine.start(module, {
    picture(p) {
      const ticks = m.pictureTicks(p);
      if (firstTicks < 0) firstTicks = ticks;
      if (ticks > 0 && (ticks - 1) % 4 === 0) {
        const hex = crypto.createHash('sha256').update(m.pictureMemory(p)).digest('hex');
        lines.push(`${(ticks - 1) / 4} ${m.pictureMode(p)} ${hex}`);
      }
      if (ticks % 64 === 0) sound.push(m.takeSamples());
    },
  });
  const pass = m.passOfFrame(c.frame);
  const state = c.music && c.state ? scout.stateAt(pass) : null;
  const started = process.hrtime.bigint();
  const result = m.catchUp(pass, state, [(c.music ? '1' : '0').charCodeAt(0)]);
  const ms = Number(process.hrtime.bigint() - started) / 1e6;
  const start = tickSample(pass);
  check(firstTicks === pass && m.soundNow() === start && !m.catchingUp() &&
        (result === 'idle' ? m.idleReason === 2 : c.frame === LastFrame(m)),
        `${what}: caught up in ${ms.toFixed(1)} ms (the state of pass ${state ? state.pass : 'none'}) to the picture of ` +
        `pass ${firstTicks} (${pass} wanted), its sound from sample ${m.soundNow()} (${start} wanted), ${result}`);
  if (result === 'idle' && c.go === 'virtual') {
    m.setVirtual(true);
    m.run();
  } else if (result === 'idle') {
    const next = beyond(c.frame + 1);
    while (m.run() !== 'ended') {
      if (m.idleReason !== 2) break;
      m.grant(m.nextTickSample() + next());
      sound.push(m.takeSamples());
    }
  }
  m.finishSound();
  sound.push(m.takeSamples());
  const samples = LumoMachine.join(sound, sound.reduce((n, s) => n + s.length, 0), Int16Array);

  const h = hosts[c.music ? 'a' : 'n'];
  const from = h.lines.findIndex((l) => l.startsWith(`${c.frame} `));
  const want = h.lines.slice(from);
  let lineDiff = -1;
  for (let i = 0; i < Math.max(lines.length, want.length) && lineDiff < 0; ++i) if (lines[i] !== want[i]) lineDiff = i;
  check(from >= 0 && lineDiff < 0, `${what}: ${lines.length} frame hashes equal the host's from frame ${c.frame} on` +
        (lineDiff >= 0 ? ` (first difference: "${lines[lineDiff] || '(none)'}" against "${want[lineDiff] || '(none)'}")` : ''));
  const wanted = h.samples.subarray(start);
  let sampleDiff = samples.length === wanted.length ? -1 : Math.min(samples.length, wanted.length);
  for (let i = 0; i < Math.min(samples.length, wanted.length); ++i)
    if (samples[i] !== wanted[i]) {
      sampleDiff = i;
      break;
    }
  check(m.dropped() === 0 && sampleDiff < 0,
        `${what}, going on in ${c.go} time: ${samples.length} samples equal the host's WAV from sample ${start} on ` +
        `(${wanted.length} there)${sampleDiff >= 0 ? `; the first difference at ${start + sampleDiff}` : ''}`);
}

const LastFrame = (m) => m.rules().lastFrame;

async function main() {
  const [program, wasmFile, work] = process.argv.slice(2);
  if (!work) throw new Error('usage: node seeks_in_node.js PROGRAM MODULE.wasm WORKDIR');
  fs.mkdirSync(work, { recursive: true });
  const hosts = { a: host(program, work, 'a'), n: host(program, work, 'n') };
  const module = await WebAssembly.compile(fs.readFileSync(wasmFile));

  const started = process.hrtime.bigint();
  const scout = await LumoScout.start(module);
  let slices = 0;
  while (scout.step()) ++slices;
  const ms = Number(process.hrtime.bigint() - started) / 1e6;
  const lastPass = 4 * 2291 + 1;
  const every = scout.states.length ? scout.states[0].pass : 0;
  check(every === 73 && scout.states.length === Math.floor(lastPass / 73) &&
        scout.states.every((s, i) => s.pass === 73 * (i + 1)),
        `the scout ran the show in ${ms.toFixed(0)} ms in ${slices} slices, a state every ${every} passes ` +
        `(${scout.states.length} states, ${scout.states.length ? scout.states[0].bytes.length : 0} bytes each)`);

  for (const c of Cases) await seek(module, scout, hosts, c);
  console.log(failures ? `seeks_in_node: ${failures} checks failed` : 'seeks_in_node: every check passed');
  process.exit(failures ? 1 : 0);
}

main().catch((e) => {
  console.error(`seeks_in_node: ${e.stack || e}`);
  process.exit(1);
});
