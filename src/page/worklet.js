// worklet.js - the page's sound output: an AudioWorklet processor that plays
// the samples the page sends it and tells the page how far it has played,
// which is the clock the whole show keeps to.
//
// Messages from the page: { reset: generation } (a new show: everything
// forgotten, reports carry the generation from now on), { samples:
// Float32Array } (mono, at the context's rate, queued in order) and
// { end: true } (nothing more will come).  Messages to the page, every eight
// render quanta (21 ms at 49716 Hz) and whenever the queue runs short while the show plays:
// { generation, played, underruns, queued, time } - frames of the page's
// samples played so far, render quanta that found the queue short while
// the show played (each one a gap in the sound), frames still queued, and
// the context's currentTime at the end of the quantum.
'use strict';

const ReportEvery = 8;  // render quanta between reports (8 x 128 frames)

class LumoOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.generation = 0;
    this.reset();
    this.port.onmessage = (e) => {
      const d = e.data;
      if (d.reset !== undefined) {
        this.reset();
        this.generation = d.reset;
      }
      if (d.samples && d.samples.length) {
        this.chunks.push(d.samples);
        this.queued += d.samples.length;
        this.started = true;
      }
      if (d.end) this.ended = true;
    };
  }

  reset() {
    this.chunks = [];     // queued Float32Arrays, oldest first
    this.offset = 0;      // frames of chunks[0] already played
    this.queued = 0;
    this.played = 0;
    this.underruns = 0;
    this.started = false; // the first samples have come
    this.ended = false;   // the page has sent its last samples
    this.quanta = 0;
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let n = 0;
    while (n < out.length && this.chunks.length) {
      const chunk = this.chunks[0];
      const take = Math.min(out.length - n, chunk.length - this.offset);
      out.set(chunk.subarray(this.offset, this.offset + take), n);
      n += take;
      this.offset += take;
      if (this.offset === chunk.length) {
        this.chunks.shift();
        this.offset = 0;
      }
    }
    this.queued -= n;
    this.played += n;
    const short = n < out.length;
    if (short) {
      out.fill(0, n);
      if (this.started && !this.ended) ++this.underruns;
    }
    for (let c = 1; c < outputs[0].length; ++c) outputs[0][c].set(out);
    if (++this.quanta % ReportEvery === 0 || (short && this.started && !this.ended)) {
      this.port.postMessage({
        generation: this.generation,
        played: this.played,
        underruns: this.underruns,
        queued: this.queued,
        time: currentTime + out.length / sampleRate,
      });
    }
    return true;
  }
}

registerProcessor('lumo-output', LumoOutput);
