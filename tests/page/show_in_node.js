// show_in_node.js - the page's WebAssembly module runs the whole show in
// virtual time under node and gives the host program's frames and sound.
//
//   node show_in_node.js PROGRAM MODULE.wasm WORKDIR
//
// The host program records the show with music ('a'): frame hashes and the
// sound at the chip's rate.  The module runs from its menu, answered with
// '1' (music), one tick per key test as the recorder does; every picture of
// a frame is hashed as the recorder hashes it (SHA-256 of the 16 KiB of
// video memory) and every sample is kept.  Both must match exactly: the
// first difference is reported and the exit status is 1.
'use strict';

const { execFileSync } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { LumoMachine } = require('../../src/page/machine.js');
const { wavSamples } = require('./wav.js');

function fail(message) {
  console.error(`show_in_node: ${message}`);
  process.exit(1);
}

async function main() {
  const [program, wasmFile, work] = process.argv.slice(2);
  if (!work) fail('usage: node show_in_node.js PROGRAM MODULE.wasm WORKDIR');
  fs.mkdirSync(work, { recursive: true });
  const hashFile = path.join(work, 'host_hashes.txt');
  const wavFile = path.join(work, 'host.wav');
  execFileSync(program, ['--headless', `--hashes=${hashFile}`, `--wav=${wavFile}`, 'a']);
  const hostHashes = fs.readFileSync(hashFile, 'utf8').trimEnd().split('\n');
  const hostSamples = wavSamples(wavFile);

  const started = process.hrtime.bigint();
  const module = await WebAssembly.compile(fs.readFileSync(wasmFile));
  const lines = [];
  const sound = [];
  let m = null;
  m = await LumoMachine.start(module, {
    virtual: true,
    picture(p) {
      const ticks = m.pictureTicks(p);
      if (ticks > 0 && (ticks - 1) % 4 === 0) {
        const hex = crypto.createHash('sha256').update(m.pictureMemory(p)).digest('hex');
        lines.push(`${(ticks - 1) / 4} ${m.pictureMode(p)} ${hex}`);
      }
      if (ticks % 64 === 0) sound.push(m.takeSamples());
    },
  });
  if (m.run() !== 'idle' || m.idleReason !== 1) fail('the menu did not wait for a key');
  m.pressKey('1'.charCodeAt(0));
  if (m.run() !== 'ended') fail(`the show idled (reason ${m.idleReason}) in virtual time`);
  m.finishSound();
  sound.push(m.takeSamples());
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;

  if (m.dropped() !== 0) fail(`${m.dropped()} samples dropped from the queue`);
  const samples = LumoMachine.join(sound, sound.reduce((n, s) => n + s.length, 0), Int16Array);

  for (let i = 0; i < Math.max(lines.length, hostHashes.length); ++i)
    if (lines[i] !== hostHashes[i])
      fail(`frame line ${i}: module "${lines[i] || '(none)'}", host "${hostHashes[i] || '(none)'}"`);
  if (samples.length !== hostSamples.length)
    fail(`${samples.length} samples from the module, ${hostSamples.length} in the host's WAV`);
  for (let i = 0; i < samples.length; ++i)
    if (samples[i] !== hostSamples[i]) fail(`sample ${i}: module ${samples[i]}, host ${hostSamples[i]}`);

  console.log(`show_in_node: ${lines.length} frame hashes and ${samples.length} samples equal the host's ` +
              `(the module's run took ${seconds.toFixed(2)} s)`);
}

main().catch((e) => fail(e.stack || String(e)));
