// worklet.js - the page's sound output: an AudioWorklet processor that plays
// the samples the page sends it and tells the page how far it has played,
// which is the clock the whole show keeps to.
//
// Messages from the page: { reset: generation } (a new show, or a seek's
// new run: everything forgotten but the hold, reports carry the generation
// from now on), { samples: Float32Array } (mono, at the context's rate,
// queued in order), { hold: true or false } (the player's pause: silence
// from the next render quantum on, the queue kept and nothing played, until
// it is let go) and { end: true } (nothing more will come).  Messages to
// the page, every eight render quanta (21 ms at 49716 Hz), whenever the
// queue runs short while the show plays, and at the first silent quantum
// of a hold: { generation, played, underruns, queued, time, held,
// silentFrom } - frames of the page's samples played so far, render quanta
// that found the queue short while the show played (each one a gap in the
// sound), frames still queued, the context's time at which the last frame
// played ends (the end of this quantum, or where a hold began), whether it
// holds, and (once a hold began) the context's time of its first silent
// frame.
'use strict';

const ReportEvery = 8;  // render quanta between reports (8 x 128 frames)

class LumoOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.generation = 0;
    this.held = false;
    this.silentFrom = 0;  // a hold's first silent time, -1 until it has come
    this.reset();
    this.port.onmessage = (e) => {
      const d = e.data;
      if (d.reset !== undefined) {
        this.reset();
        this.generation = d.reset;
      }
      if (d.hold !== undefined && d.hold !== this.held) {
        this.held = d.hold;
        this.silentFrom = -1;  // not yet told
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
    this.playedTime = 0;  // the context's time at which the last frame played ends
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    if (this.held) return this.hold(outputs);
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
    if (n > 0) this.playedTime = currentTime + n / sampleRate;
    const short = n < out.length;
    if (short) {
      out.fill(0, n);
      if (this.started && !this.ended) ++this.underruns;
    }
    for (let c = 1; c < outputs[0].length; ++c) outputs[0][c].set(out);
    if (++this.quanta % ReportEvery === 0 || (short && this.started && !this.ended)) this.report(currentTime + out.length / sampleRate);
    return true;
  }

  // A quantum of a hold: silence, nothing taken from the queue, and the
  // reports say that the last frame played ends where the hold began.
  hold(outputs) {
    for (const channel of outputs[0]) channel.fill(0);
    const first = this.silentFrom < 0;
    if (first) this.silentFrom = currentTime;
    if (++this.quanta % ReportEvery === 0 || first) this.report(this.started ? this.playedTime : currentTime);
    return true;
  }

  report(time) {
    this.port.postMessage({
      generation: this.generation,
      played: this.played,
      underruns: this.underruns,
      queued: this.queued,
      time,
      held: this.held,
      silentFrom: this.held ? this.silentFrom : -1,
    });
  }
}

registerProcessor('lumo-output', LumoOutput);
