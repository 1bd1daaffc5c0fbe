// page_in_chromium.js - the page in Debian's Chromium (headless), opened
// from file://, driven by playwright-core.
//
//   node page_in_chromium.js PROGRAM PAGE.html WORKDIR [LIVE_SECONDS]
//
// 1. Pictures: the page's own drawing path (module -> RGBA -> canvas) in
//    virtual time gives, pixel for pixel, the host's --shot of the same
//    frames (the console at the timer's start and frames through the show).
// 2. Keys: the menu waits; '2' draws it again; '1' starts the show.
// 3. A live run of LIVE_SECONDS (30) with sound on Chromium's audio output,
//    5 s of it without animation frames (as in a background tab): no
//    underrun, the pictures drawn in order, the picture drawn always within
//    one frame of the audio clock (the first after the pause too), the
//    audio clock in step with the wall clock, the show's own frame count
//    just ahead of the audio clock by the page's lead.
// 4. Esc ends the show and leaves the cleared console; Enter plays again.
// Every failed check is printed; the exit status is 1 if any failed.
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { chromium } = require('playwright-core');

const SecondsPerFrame = (4 * 16384) / 1193182;
const LeadSeconds = 0.1;  // page.js: LeadInView
const ShotFrames = ['start', 0, 300, 700, 1300, 1800, 2291];
const Sizes = ['720x400', '960x720'];  // the picture as it is, and as the page's 960 x 720 window shows it

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) ++failures;
}

async function waitFor(page, predicate, arg, ms) {
  try {
    await page.waitForFunction(predicate, arg, { timeout: ms, polling: 20 });
    return true;
  } catch (e) {
    return false;
  }
}

// The RGBA pixels of a PNG file, decoded by the browser, as base64.
async function pngPixels(page, file) {
  const png = fs.readFileSync(file).toString('base64');
  return page.evaluate(async (data) => {
    const blob = await (await fetch(`data:image/png;base64,${data}`)).blob();
    const bitmap = await createImageBitmap(blob);
    const c = document.createElement('canvas');
    c.width = bitmap.width;
    c.height = bitmap.height;
    const g = c.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    const bytes = g.getImageData(0, 0, c.width, c.height).data;
    let text = '';
    for (let i = 0; i < bytes.length; i += 32768) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
    return { width: c.width, height: c.height, rgba: btoa(text) };
  }, png);
}

function differingPixels(a, b) {
  const x = Buffer.from(a, 'base64'), y = Buffer.from(b, 'base64');
  if (x.length !== y.length) return -1;
  let n = 0;
  for (let i = 0; i < x.length; i += 4)
    if (x[i] !== y[i] || x[i + 1] !== y[i + 1] || x[i + 2] !== y[i + 2] || x[i + 3] !== y[i + 3]) ++n;
  return n;
}

async function main() {
  const [program, html, work, liveArg] = process.argv.slice(2);
  if (!work) throw new Error('usage: node page_in_chromium.js PROGRAM PAGE.html WORKDIR [LIVE_SECONDS]');
  const liveSeconds = Number(liveArg || 30);
  fs.mkdirSync(work, { recursive: true });
  // The host's pictures at 720 x 400 and scaled to the page's canvas.
  for (const size of Sizes) {
    const shots = ShotFrames.map((f) => `--shot=${f}:${path.join(work, `host_${f}_${size}.png`)}`);
    execFileSync(program, ['--headless', '--keys=1', `--size=${size}`, ...shots]);
  }

  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
  });
  try {
    const page = await browser.newPage({ viewport: { width: 960, height: 720 } });
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(`file://${path.resolve(html)}`);
    check(await waitFor(page, () => window.lumoPage && window.lumoPage.stats.state === 'menu', null, 10000),
          'the page opens from file:// and shows the menu');

    // 1. Pictures in virtual time against the host's shots.
    for (const size of Sizes) {
      const [w, h] = size.split('x').map(Number);
      const pictures = await page.evaluate(([frames, width, height]) =>
        window.lumoPage.virtualPictures(frames, width, height), [ShotFrames, w, h]);
      for (const f of ShotFrames) {
        const host = await pngPixels(page, path.join(work, `host_${f}_${size}.png`));
        const ours = pictures[f];
        const diff = ours && host.width === w && host.height === h ? differingPixels(ours, host.rgba) : -1;
        check(diff === 0, `frame ${f} at ${size}: the page's picture equals the host's --shot (${diff} pixels differ)`);
      }
    }
    const canvasSize = await page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]);
    check(canvasSize[0] === 960 && canvasSize[1] === 720, `the canvas is the window's 4:3 picture, ${canvasSize.join(' x ')}`);

    // 2. Keys at the menu.
    await page.keyboard.press('2');
    await page.waitForTimeout(200);
    check(await page.evaluate(() => window.lumoPage.stats.state) === 'menu', "'2' leaves the menu waiting");
    const pressed = Date.now();
    await page.keyboard.press('1');
    check(await waitFor(page, () => window.lumoPage.stats.state === 'show', null, 2000), "'1' starts the show");
    check(await waitFor(page, () => window.lumoPage.stats.firstPictureMs >= 0, null, 3000),
          'the first picture of the show is drawn');

    // 3. The live run.
    const rate = await page.evaluate(() => window.lumoPage.stats.outputRate);
    check(rate > 0, `the sound plays on an audio context (${rate} Hz)`);
    // Halfway, no animation frames for 5 s, as in a background tab: the
    // frames asked for meanwhile are held back and given when they come
    // again, as a browser does.  The sound must go on by itself, and the
    // picture drawn next must be the one of the audio clock.
    await page.waitForTimeout(Math.max(0, (liveSeconds / 2) * 1000 - (Date.now() - pressed)));
    await page.evaluate(() => {
      window.heldFrames = [];
      window.realFrame = window.requestAnimationFrame;
      window.requestAnimationFrame = (f) => window.heldFrames.push(f);
    });
    await page.waitForTimeout(100);  // a frame asked for before may still come
    const pausedAt = await page.evaluate(() => window.lumoPage.stats.canvasDraws);
    await page.waitForTimeout(5000);
    const during = await page.evaluate(() => ({ ...window.lumoPage.stats }));
    await page.evaluate(() => {
      window.requestAnimationFrame = window.realFrame;
      for (const f of window.heldFrames) window.requestAnimationFrame(f);
    });
    // (Pictures equal to the canvas may still be noted as shown meanwhile:
    // they change nothing on it.)
    check(during.canvasDraws === pausedAt && during.underruns === 0,
          `5 s without animation frames: nothing drawn (${during.canvasDraws - pausedAt} pictures), the sound goes on (${during.underruns} underruns)`);
    await page.waitForTimeout(liveSeconds * 1000 - (Date.now() - pressed));
    const s = await page.evaluate(() => ({ ...window.lumoPage.stats }));
    const wall = (Date.now() - pressed) / 1000;
    const audioSeconds = s.played / s.outputRate;
    const audioFrame = Math.floor(audioSeconds / SecondsPerFrame);
    const showFrame = Math.floor((s.ticks - 1) / 4);
    console.log(`     after ${wall.toFixed(1)} s: ${s.pictures} pictures shown (${s.canvasDraws} put on the canvas), the last of frame ${s.lastFrame}; ` +
                `audio clock ${audioSeconds.toFixed(2)} s (frame ${audioFrame}); the show at frame ${showFrame}; ` +
                `first picture ${s.firstPictureMs.toFixed(0)} ms after the key`);
    check(s.underruns === 0, `no underrun in the sound (${s.underruns})`);
    check(s.framesBackwards === 0 && s.pictures > liveSeconds * 10,
          `pictures drawn in order (${s.pictures}, ${s.framesBackwards} out of order)`);
    check(s.skewSamples > 0 && s.maxSkew <= 1,
          `every picture within one frame of the audio clock (at most ${s.maxSkew} frames, ${s.skewSamples} pictures)`);
    check(Math.abs(audioSeconds - wall) < 0.5, `the audio clock keeps to the wall clock (${audioSeconds.toFixed(2)} s of ${wall.toFixed(2)} s)`);
    const lead = showFrame - audioFrame;
    check(lead >= 0 && lead <= Math.ceil(LeadSeconds / SecondsPerFrame) + 1,
          `the show's frame count is ${lead} frames ahead of the audio clock (its lead is ${LeadSeconds} s)`);

    // 4. Esc, the cleared console, and again.
    await page.keyboard.press('Escape');
    check(await waitFor(page, () => window.lumoPage.stats.state === 'ended', null, 2000), 'Esc ends the show');
    await page.waitForTimeout(100);
    const lit = await page.evaluate(() => {
      const c = document.getElementById('screen');
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let n = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i] || d[i + 1] || d[i + 2]) ++n;
      return n;
    });
    check(lit === 0, `the cleared console is left on the canvas (${lit} pixels lit)`);
    await page.keyboard.press('Enter');
    check(await waitFor(page, () => window.lumoPage.stats.state === 'menu', null, 2000), 'Enter plays again: the menu');

    // 5. Touch: a tap on the picture starts the show with music, a
    // two-finger tap ends it.
    const cdp = await page.context().newCDPSession(page);
    const touch = async (points) => {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    };
    await page.mouse.click(480, 360);
    check(await waitFor(page, () => window.lumoPage.stats.state === 'show', null, 2000), 'a click on the picture starts the show');
    await page.waitForTimeout(500);
    await touch([{ x: 300, y: 300 }, { x: 600, y: 400 }]);
    check(await waitFor(page, () => window.lumoPage.stats.state === 'ended', null, 2000), 'a two-finger tap ends it');
    check(errors.length === 0, `no error on the page${errors.length ? ': ' + errors.join('; ') : ''}`);

    // 6. The sound resampled, as a browser that will not run at 49716 Hz
    // gets it: a short live run at 48000 Hz.
    const resampled = await browser.newPage({ viewport: { width: 960, height: 720 } });
    await resampled.goto(`file://${path.resolve(html)}?rate=48000`);
    await waitFor(resampled, () => window.lumoPage && window.lumoPage.stats.state === 'menu', null, 10000);
    await resampled.keyboard.press('1');
    const started = Date.now();
    await resampled.waitForTimeout(5000);
    const r = await resampled.evaluate(() => ({ ...window.lumoPage.stats }));
    const rWall = (Date.now() - started) / 1000;
    check(r.outputRate === 48000 && r.underruns === 0 && Math.abs(r.played / 48000 - rWall) < 0.5 && r.maxSkew <= 1,
          `resampled to ${r.outputRate} Hz: ${r.underruns} underruns, audio clock ${(r.played / 48000).toFixed(2)} s ` +
          `of ${rWall.toFixed(2)} s, pictures within ${r.maxSkew} frames of it`);
  } finally {
    await browser.close();
  }
  console.log(failures ? `page_in_chromium: ${failures} checks failed` : 'page_in_chromium: every check passed');
  process.exit(failures ? 1 : 0);
}

main().catch((e) => {
  console.error(`page_in_chromium: ${e.stack || e}`);
  process.exit(1);
});
