// page_in_chromium.js - the page in Debian's Chromium (headless), driven by
// playwright-core, opened from file:// (and, for what a web server's page
// meets, from an https address that the test serves itself).
//
//   node page_in_chromium.js PROGRAM PAGE.html WORKDIR [LIVE_SECONDS]
//
// 1. Pictures: the page's scaled pictures in virtual time (module -> RGBA
//    -> 2D canvas) give, pixel for pixel, the host's --shot of the same
//    frames (the console at the timer's start and frames through the show),
//    at the raw size, at 4:3, and smaller than the raster.
// 2. Sharp at every size: in windows of 1920x1080 at a device pixel ratio
//    of 2, 390x844 at 2 and 1280x720 at 1.5, the canvas has the window's
//    device pixels, and a screenshot of them (what the browser shows, in
//    device pixels) equals the host's --shot --size of that device size,
//    drawn by the 2D canvas and by WebGL 2 alike.
// 3. The how-to line: the gentle-flashes box reached with Tab and switched
//    with Space, the show's keys still taken; ?gentle=0 off, ?gentle on;
//    lang="en"; an icon inside the page that the browser can show.
// 4. Keys: the menu waits; '2' draws it again; '1' starts the show.
// 5. A live run of LIVE_SECONDS (30) with sound on Chromium's audio output:
//    the context suspended by the test as a browser would, once with the
//    page's own requests to go on refused until a click (the page says so;
//    picture and sound stand still together and go on together after the
//    click) and once briefly (the page resumes it by itself); then 5 s
//    without animation frames (as in a background tab).  No underrun, the
//    pictures drawn in order, every picture within one frame of the audio
//    clock, the audio clock in step with the wall clock less the paused
//    time, the show's frame count just ahead of the audio clock.
// 6. Esc ends the show and leaves the cleared console; Enter plays again;
//    a click starts it, a two-finger tap ends it.
// 7. Rates: 48000 Hz resampled; 3000 and 768000 Hz (which the browser
//    takes and the module refuses) and 1 Hz (which the browser refuses)
//    said on the page and played at the browser's own rate.
// 8. A touch screen: the menu's two choices as buttons, the how-to in
//    touch words; "No sound" plays the show silently.
// 9. A failed load says what went wrong: a Content-Security-Policy without
//    'wasm-unsafe-eval' (the show cannot start, and nothing says "press
//    1"), and one without blob: (no sound, and the show plays).
// 10. The player: Space pauses (what leaves the page is silent, the picture
//    stands); a click on the seek bar lands on the frame under the pointer
//    and the canvas equals the host's --shot --size of that frame; PgDn
//    lands on the next scene's first frame, '.' and ',' step; a drag lands
//    where it ends; 's' saves the picture on the canvas as the host's
//    --shot of that frame, named for its moment; Space plays on (the music
//    heard again); m mutes, 0 is louder; q ends the show; ?t=frame:N
//    starts it there.  A tap on the bar of a touch screen seeks too (8).
// Every failed check is printed; the exit status is 1 if any failed.
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { readPng, differingPixels } = require('./png.js');

// Without its npm package (scripts/npm-deps.sh installs it) the test cannot
// drive the browser: a skip with the reason, under ctest's skip code.
const SkipStatus = 77;
// The limit of every wait for a condition, in ms: a loaded machine may be
// slow, and a correct page is never failed for it (it ends the wait at once).
const Patience = 30000;
let chromium;
try {
  ({ chromium } = require('playwright-core'));
} catch (e) {
  if (e.code !== 'MODULE_NOT_FOUND') throw e;
  console.log('skipped: playwright-core is not installed in tests/page/node_modules ' +
              '(scripts/npm-deps.sh installs it)');
  process.exit(SkipStatus);
}

const SecondsPerFrame = (4 * 16384) / 1193182;
const LeadSeconds = 0.1;  // page.js: LeadInView
const ShotFrames = ['start', 0, 300, 700, 1300, 1800, 2291];
// The picture as it is, as the page's 960 x 720 window shows it, and
// smaller than the raster (more than two source pixels to an output pixel).
const Sizes = ['720x400', '960x720', '320x240'];
// Windows of these CSS sizes at these device pixel ratios, and a frame.
const Devices = [
  { width: 1920, height: 1080, ratio: 2 },
  { width: 390, height: 844, ratio: 2 },
  { width: 1280, height: 720, ratio: 1.5 },
];
const DeviceFrame = 700;
const Served = 'https://lumotuuri.test/lumotuuri.html';
// Where on the seek bar the player's test clicks, drags from and to (parts
// of its width), and the frame ?t= starts at.
const BarClick = 0.45, DragFrom = 0.55, DragTo = 0.8, StartFrame = 1300;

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

const stats = (page) => page.evaluate(() => ({ ...window.lumoPage.stats }));
const atMenu = (page) => waitFor(page, () => window.lumoPage && window.lumoPage.stats.state === 'menu', null, Patience);

// A page of its own in a context of its own (options: Playwright's), at
// address (file:// of the page, unless given) plus query.
async function openPage(browser, html, query = '', options = {}, address = null) {
  const context = await browser.newContext({ viewport: { width: 960, height: 720 }, ...options });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(`${address || `file://${path.resolve(html)}`}${query}`);
  return { context, page, errors };
}

// The page served at the https address Served, with headers of the test's
// choosing; every address the page asks for is noted in `asked`.
async function servePage(browser, html, headers, options = {}) {
  const context = await browser.newContext({ viewport: { width: 960, height: 720 }, ...options });
  const page = await context.newPage();
  const asked = [];
  page.on('request', (r) => asked.push(r.url()));
  await page.route('https://lumotuuri.test/**', (route) => (route.request().url() === Served
    ? route.fulfill({ status: 200, contentType: 'text/html', headers, body: fs.readFileSync(html) })
    : route.fulfill({ status: 404, body: 'not here' })));
  await page.goto(Served);
  return { context, page, asked };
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

function differingBase64(a, b) {
  const x = Buffer.from(a, 'base64'), y = Buffer.from(b, 'base64');
  if (x.length !== y.length) return -1;
  let n = 0;
  for (let i = 0; i < x.length; i += 4)
    if (x[i] !== y[i] || x[i + 1] !== y[i + 1] || x[i + 2] !== y[i + 2] || x[i + 3] !== y[i + 3]) ++n;
  return n;
}

// 1. The module's scaled pictures against the host's shots.
async function virtualPictures(page, work) {
  for (const size of Sizes) {
    const [w, h] = size.split('x').map(Number);
    const pictures = await page.evaluate(([frames, width, height]) =>
      window.lumoPage.virtualPictures(frames, width, height), [ShotFrames, w, h]);
    for (const f of ShotFrames) {
      const host = await pngPixels(page, path.join(work, `host_${f}_${size}.png`));
      const ours = pictures[f];
      const diff = ours && host.width === w && host.height === h ? differingBase64(ours, host.rgba) : -1;
      check(diff === 0, `frame ${f} at ${size}: the page's picture equals the host's --shot (${diff} pixels differ)`);
    }
  }
}

// 2. The canvas in device pixels at each device, both ways of drawing.
async function devicePixels(browser, program, html, work) {
  for (const d of Devices) {
    for (const draw of ['2d', 'webgl']) {
      const { context, page, errors } = await openPage(browser, html, `?draw=${draw}`,
        { viewport: { width: d.width, height: d.height }, deviceScaleFactor: d.ratio });
      const what = `${d.width}x${d.height} at ${d.ratio}, ${draw}`;
      if (!await atMenu(page)) {
        check(false, `${what}: the page shows the menu`);
        await context.close();
        continue;
      }
      const drawn = await page.evaluate((f) => window.lumoPage.still(f), DeviceFrame);
      const device = { width: Math.round(d.width * d.ratio), height: Math.round(d.height * d.ratio) };
      check(drawn.width === device.width && drawn.height === device.height && drawn.drawing === draw,
            `${what}: the canvas is ${drawn.width} x ${drawn.height}, drawn by ${drawn.drawing}`);
      // What the browser shows, without the how-to line over it.
      await page.evaluate(() => { document.getElementById('help').style.display = 'none'; });
      const shot = readPng(await page.screenshot());
      const hostFile = path.join(work, `host_${DeviceFrame}_${device.width}x${device.height}.png`);
      if (!fs.existsSync(hostFile))
        execFileSync(program, ['--headless', '--keys=1', `--size=${device.width}x${device.height}`,
                               `--shot=${DeviceFrame}:${hostFile}`, `--until=${DeviceFrame}`]);
      const diff = differingPixels(shot, readPng(fs.readFileSync(hostFile)));
      check(diff === 0, `${what}: the ${shot.width} x ${shot.height} device pixels shown equal the host's ` +
                        `--shot --size=${device.width}x${device.height} (${diff} pixels differ)`);
      check(errors.length === 0, `${what}: no error on the page${errors.length ? ': ' + errors.join('; ') : ''}`);
      await context.close();
    }
  }
}

// 3. The how-to line's box by keyboard, ?gentle, the language, the icon.
async function howToLine(browser, html, page) {
  await page.keyboard.press('Tab');
  const focused = await page.evaluate(() => document.activeElement.id);
  await page.keyboard.press(' ');
  const on = await page.evaluate(() => document.getElementById('gentle').checked);
  await page.keyboard.press(' ');
  const off = await page.evaluate(() => !document.getElementById('gentle').checked);
  check(focused === 'gentle' && on && off, `Tab reaches the gentle-flashes box (focus on "${focused}") and Space switches it`);
  for (const [query, want] of [['?gentle=0', false], ['?gentle', true], ['?gentle=1', true], ['', false]]) {
    const p = await openPage(browser, html, query);
    const checked = await p.page.evaluate(() => document.getElementById('gentle').checked);
    check(checked === want, `${query || 'no query'}: the gentle-flashes box is ${checked ? 'on' : 'off'}`);
    await p.context.close();
  }
  const lang = await page.evaluate(() => document.documentElement.lang);
  check(lang === 'en', `the page says its language is English (lang="${lang}")`);
  const icon = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="icon"]');
    if (!link) return 'no icon';
    const img = new Image();
    img.src = link.href;
    try {
      await img.decode();
    } catch (e) {
      return 'an icon that does not decode';
    }
    return link.href.startsWith('data:') ? `ok ${img.naturalWidth} x ${img.naturalHeight}` : `an icon at ${link.href}`;
  });
  check(icon.startsWith('ok'), `the page's icon is inside it and shows (${icon})`);
}

// 5. The live run with its suspensions and its pause of animation frames.
async function liveRun(page, liveSeconds, pressed) {
  const rate = (await stats(page)).outputRate;
  check(rate > 0, `the sound plays on an audio context (${rate} Hz)`);
  const since = () => (Date.now() - pressed) / 1000;
  const until = (s) => page.waitForTimeout(Math.max(0, (s - since()) * 1000));

  // A suspension that the browser keeps until a gesture: the page's own
  // requests to go on do nothing meanwhile.
  await until(6);
  await page.evaluate(() => {
    const c = window.lumoPage.audio();
    c.resume = () => Promise.resolve();
    return c.suspend();
  });
  const paused = await waitFor(page, () => window.lumoPage.stats.suspensions === 1 &&
    document.getElementById('notice').textContent.includes('paused'), null, 3000);
  const a = await stats(page);
  await page.waitForTimeout(1000);
  const b = await stats(page);
  check(paused && b.played === a.played && b.lastFrame - a.lastFrame <= 1,
        `suspended: the page says so, and sound and picture stand still together (played ${a.played} -> ${b.played}, ` +
        `frame ${a.lastFrame} -> ${b.lastFrame})`);
  await page.evaluate(() => {
    const c = window.lumoPage.audio();
    if (c) delete c.resume;
  });
  await page.mouse.click(480, 200);
  const resumed = await waitFor(page, () => window.lumoPage.audio() && window.lumoPage.audio().state === 'running' &&
    document.getElementById('notice').hidden, null, 3000);
  await page.waitForTimeout(1000);
  const c = await stats(page);
  check(resumed && c.played - b.played > 0.5 * c.outputRate && c.lastFrame - b.lastFrame >= 9 && c.framesBackwards === 0 &&
        c.maxSkew <= 1 && c.underruns === 0,
        `a click goes on: in 1 s the sound ${((c.played - b.played) / c.outputRate).toFixed(2)} s on, the picture from frame ` +
        `${b.lastFrame} to ${c.lastFrame}, in order, within ${c.maxSkew} frames of the sound, ${c.underruns} underruns`);
  // A brief suspension: the page asks the context to go on by itself.
  await page.evaluate(() => window.lumoPage.audio() && window.lumoPage.audio().suspend());
  const back = await waitFor(page, () => window.lumoPage.stats.suspensions === 2 && window.lumoPage.audio() &&
                             window.lumoPage.audio().state === 'running',
                             null, 3000);
  check(back, 'a brief suspension: the page resumes the context by itself');

  // Halfway, no animation frames for 5 s, as in a background tab: the
  // frames asked for meanwhile are held back and given when they come
  // again, as a browser does.  The sound must go on by itself, and the
  // picture drawn next must be the one of the audio clock.
  await until(liveSeconds / 2);
  await page.evaluate(() => {
    window.heldFrames = [];
    window.realFrame = window.requestAnimationFrame;
    window.requestAnimationFrame = (f) => window.heldFrames.push(f);
  });
  await page.waitForTimeout(100);  // a frame asked for before may still come
  const pausedAt = (await stats(page)).canvasDraws;
  await page.waitForTimeout(5000);
  const during = await stats(page);
  await page.evaluate(() => {
    window.requestAnimationFrame = window.realFrame;
    for (const f of window.heldFrames) window.requestAnimationFrame(f);
  });
  // (Pictures equal to the canvas may still be noted as shown meanwhile:
  // they change nothing on it.)
  check(during.canvasDraws === pausedAt && during.underruns === 0,
        `5 s without animation frames: nothing drawn (${during.canvasDraws - pausedAt} pictures), the sound goes on (${during.underruns} underruns)`);

  await until(liveSeconds);
  const s = await stats(page);
  const wall = since();
  const audioSeconds = s.played / s.outputRate;
  const audioFrame = Math.floor(audioSeconds / SecondsPerFrame);
  const showFrame = Math.floor((s.ticks - 1) / 4);
  const pausedSeconds = s.suspendedMs / 1000;
  console.log(`     after ${wall.toFixed(1)} s: ${s.pictures} pictures shown (${s.canvasDraws} put on the canvas), the last of frame ${s.lastFrame}; ` +
              `audio clock ${audioSeconds.toFixed(2)} s (frame ${audioFrame}), paused ${pausedSeconds.toFixed(2)} s; the show at frame ${showFrame}; ` +
              `first picture ${s.firstPictureMs.toFixed(0)} ms after the key; sound peak ${s.peak.toFixed(3)}`);
  check(s.underruns === 0, `no underrun in the sound (${s.underruns})`);
  check(s.peak > 0.01, `the music is heard (peak ${s.peak.toFixed(3)})`);
  check(s.framesBackwards === 0 && s.pictures > liveSeconds * 10,
        `pictures drawn in order (${s.pictures}, ${s.framesBackwards} out of order)`);
  check(s.skewSamples > 0 && s.maxSkew <= 1,
        `every picture within one frame of the audio clock (at most ${s.maxSkew} frames, ${s.skewSamples} pictures)`);
  check(Math.abs(audioSeconds - (wall - pausedSeconds)) < 0.5,
        `the audio clock keeps to the wall clock (${audioSeconds.toFixed(2)} s of ${wall.toFixed(2)} s less ${pausedSeconds.toFixed(2)} s paused)`);
  const lead = showFrame - audioFrame;
  check(lead >= 0 && lead <= Math.ceil(LeadSeconds / SecondsPerFrame) + 1,
        `the show's frame count is ${lead} frames ahead of the audio clock (its lead is ${LeadSeconds} s)`);
}

// 6. Esc, the cleared console, again; a click and a two-finger tap.
async function endAndAgain(page) {
  await page.keyboard.press('Escape');
  check(await waitFor(page, () => window.lumoPage.stats.state === 'ended', null, Patience), 'Esc ends the show');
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
  check(await waitFor(page, () => window.lumoPage.stats.state === 'menu', null, Patience), 'Enter plays again: the menu');

  const cdp = await page.context().newCDPSession(page);
  const touch = async (points) => {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  };
  await page.mouse.click(480, 360);
  check(await waitFor(page, () => window.lumoPage.stats.state === 'show', null, Patience), 'a click on the picture starts the show');
  await page.waitForTimeout(500);
  await touch([{ x: 300, y: 300 }, { x: 600, y: 400 }]);
  check(await waitFor(page, () => window.lumoPage.stats.state === 'ended', null, Patience), 'a two-finger tap ends it');
}

// 7. Rates: resampled, refused by the module, refused by the browser.
async function rates(browser, html) {
  for (const rate of [48000, 3000, 768000, 1]) {
    const { context, page, errors } = await openPage(browser, html, `?rate=${rate}`);
    await atMenu(page);
    await page.keyboard.press('1');
    const started = Date.now();
    await waitFor(page, (r) => window.lumoPage.stats.played > r * 2, rate === 48000 ? 48000 : 8000, Patience);
    const r = await stats(page);
    const wall = (Date.now() - started) / 1000;
    const heard = r.played / r.outputRate;
    const playing = r.underruns === 0 && Math.abs(heard - wall) < 0.5 && r.maxSkew <= 1 && r.peak > 0.01;
    const said = r.notices.join(' ');
    if (rate === 48000) {
      check(r.outputRate === 48000 && playing && said === '',
            `?rate=48000: resampled, ${r.underruns} underruns, audio clock ${heard.toFixed(2)} s of ${wall.toFixed(2)} s, ` +
            `pictures within ${r.maxSkew} frames of it`);
    } else {
      check(r.outputRate > 0 && r.outputRate !== rate && playing && said.includes(`${rate} Hz`) && said.includes(`${r.outputRate} Hz`),
            `?rate=${rate}: the page says "${said}" and plays at ${r.outputRate} Hz (${r.underruns} underruns, ` +
            `${heard.toFixed(2)} s heard in ${wall.toFixed(2)} s)`);
    }
    check(errors.length === 0, `?rate=${rate}: no error on the page${errors.length ? ': ' + errors.join('; ') : ''}`);
    await context.close();
  }
}

// 8. A phone: buttons for the menu's choices, touch words, "No sound".
async function touchScreen(browser, html) {
  const { context, page, errors } = await openPage(browser, html, '',
    { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
  await atMenu(page);
  const shown = await page.evaluate(() => ({
    music: !document.getElementById('music').hidden,
    silent: !document.getElementById('silent').hidden,
    text: document.getElementById('text').textContent,
  }));
  check(shown.music && shown.silent && /Tap/.test(shown.text) && !/Enter|Esc|F11/.test(shown.text),
        `on a touch screen: Music and No sound as buttons, the how-to in touch words ("${shown.text}")`);
  await page.tap('#silent', { timeout: 3000 }).catch(() => {});
  check(await waitFor(page, () => window.lumoPage.stats.state === 'show', null, Patience), 'No sound starts the show');
  await waitFor(page, () => window.lumoPage.stats.lastFrame >= 20, null, Patience);
  const s = await stats(page);
  const text = await page.evaluate(() => document.getElementById('text').textContent);
  check(s.lastFrame >= 20 && s.peak === 0,
        `the show without sound: at frame ${s.lastFrame}, the sound's peak ${s.peak}`);
  check(/Tap|End/.test(text) && !/Esc/.test(text), `in the show the how-to speaks of taps ("${text}")`);
  // A tap on the picture brings the bar; a tap on the bar seeks.
  await page.touchscreen.tap(195, 300);
  await waitFor(page, () => window.lumoPage.stats.barShown, null, Patience);
  const point = await barPoint(page, 0.5);
  await page.touchscreen.tap(point.x, point.y);
  const tapped = await landed(page, 1);
  const t = await stats(page);
  check(tapped && Math.abs(t.target - 1146) <= 8, `a tap on the middle of the bar lands on frame ${t.target}`);
  check(errors.length === 0, `touch: no error on the page${errors.length ? ': ' + errors.join('; ') : ''}`);
  await context.close();
}

// 10. The player.

// The host's --shot of frame f at width x height (the raster without a
// size), made once, as the bytes of its file.
function hostShot(program, work, f, width, height) {
  const size = width ? `${width}x${height}` : 'raw';
  const file = path.join(work, `host_${f}_${size}.png`);
  if (!fs.existsSync(file))
    execFileSync(program, ['--headless', '--keys=1', ...(width ? [`--size=${size}`] : []), `--shot=${f}:${file}`, `--until=${f}`]);
  return fs.readFileSync(file);
}

// The device pixels the page shows, without its how-to line and seek bar
// over them, against the host's --shot of frame f at that size: the
// pixels that differ, and those lit in the host's picture.
async function shownAgainst(page, program, work, f) {
  const hide = (v) => page.evaluate((visibility) => {
    for (const id of ['help', 'bar']) document.getElementById(id).style.visibility = visibility;
  }, v);
  await hide('hidden');
  const shot = readPng(await page.screenshot());
  await hide('');
  const host = readPng(hostShot(program, work, f, shot.width, shot.height));
  let lit = 0;
  for (let i = 0; i < host.rgba.length; i += 4) if (host.rgba[i] || host.rgba[i + 1] || host.rgba[i + 2]) ++lit;
  return { diff: differingPixels(shot, host), lit };
}

// The loudest sample leaving the page over ms milliseconds (an analyser
// after the player's gain).
function loudest(page, ms) {
  return page.evaluate(async (span) => {
    const out = window.lumoPage.output();
    const analyser = out.context.createAnalyser();
    analyser.fftSize = 2048;
    out.connect(analyser);
    const data = new Float32Array(analyser.fftSize);
    let peak = 0;
    const until = performance.now() + span;
    while (performance.now() < until) {
      await new Promise((r) => setTimeout(r, 20));
      analyser.getFloatTimeDomainData(data);
      for (const v of data) peak = Math.max(peak, Math.abs(v));
    }
    out.disconnect(analyser);
    return peak;
  }, ms);
}

// Waits until the sound leaving the page is loud (a sample above 0.01) or,
// with loud false, silent (a whole analyser window of zeros), for at most
// ms milliseconds; true when it came.
function untilSound(page, loud, ms) {
  return page.evaluate(async ([wantLoud, limit]) => {
    const out = window.lumoPage.output();
    const analyser = out.context.createAnalyser();
    analyser.fftSize = 2048;
    out.connect(analyser);
    const data = new Float32Array(analyser.fftSize);
    const until = performance.now() + limit;
    let came = false;
    while (!came && performance.now() < until) {
      await new Promise((r) => setTimeout(r, 20));
      analyser.getFloatTimeDomainData(data);
      let peak = 0;
      for (const v of data) peak = Math.max(peak, Math.abs(v));
      came = wantLoud ? peak > 0.01 : peak === 0;
    }
    out.disconnect(analyser);
    return came;
  }, [loud, ms]);
}

// Waits until n seeks have landed and the canvas shows the last one's
// frame.
const landed = (page, n) => waitFor(page, (count) => {
  const s = window.lumoPage.stats;
  return s.seeks >= count && s.lastFrame === s.target;
}, n, 5000);

// A point on the seek bar, `part` of its width from its left end.
async function barPoint(page, part) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('bar-track').getBoundingClientRect();
    return { x: b.x, y: b.y, width: b.width, height: b.height };
  });
  return { x: r.x + part * r.width, y: r.y + r.height / 2 };
}

async function playerControls(browser, program, html, work) {
  const { context, page, errors } = await openPage(browser, html, '', { acceptDownloads: true });
  await atMenu(page);
  await page.keyboard.press('1');
  await waitFor(page, () => window.lumoPage.stats.lastFrame >= 40, null, Patience);
  const playing = await loudest(page, 1000);

  // Space, held long enough to repeat once: the sound stops, the picture
  // stands (the repeat does not play on again).
  await page.keyboard.down(' ');
  await page.keyboard.down(' ');
  await page.keyboard.up(' ');
  await waitFor(page, () => window.lumoPage.stats.silenceMs.length === 1, null, Patience);
  await untilSound(page, false, Patience);  // past the output's latency
  const a = await stats(page);
  const silent = await loudest(page, 1000);
  const b = await stats(page);
  check(b.paused && playing > 0.01 && silent === 0 && b.played === a.played && b.lastFrame === a.lastFrame && b.barShown,
        `Space pauses (held: its repeat leaves it paused): the sound leaving the page ${playing.toFixed(3)} -> ${silent} (silent ${(b.silenceMs[0] || -1).toFixed(1)} ms ` +
        `after the key), played ${a.played} -> ${b.played}, the picture at frame ${a.lastFrame} -> ${b.lastFrame}, the bar in view`);

  // A click on the bar: the canvas shows the host's picture of that frame.
  let seeks = b.seeks;
  const click = await barPoint(page, BarClick);
  await page.mouse.click(click.x, click.y);
  const clicked = await landed(page, ++seeks);
  let s = await stats(page);
  const want = Math.floor(BarClick * 2292);
  let shown = await shownAgainst(page, program, work, s.target);
  check(clicked && Math.abs(s.target - want) <= 4 && s.paused && shown.diff === 0 && shown.lit > 0,
        `a click at ${BarClick} of the bar lands on frame ${s.target} (about ${want}) in ${(s.seekMs[0] || -1).toFixed(1)} ms, ` +
        `still paused; the canvas equals the host's --shot (${shown.diff} pixels differ, ${shown.lit} lit)`);
  const aria = await page.evaluate(() => {
    const t = document.getElementById('bar-track');
    return `${t.getAttribute('role')} "${t.getAttribute('aria-label')}" ${t.getAttribute('aria-valuenow')} (${t.getAttribute('aria-valuetext')})`;
  });
  check(aria.startsWith(`slider "Position in the show" ${s.target} (`), `the bar speaks as a ${aria}`);

  // PgDn: the next scene's first frame, the host's picture of it.
  const marks = await page.evaluate(() => [...document.querySelectorAll('#bar-track .mark')].map((m) => m.title));
  await page.keyboard.press('PageDown');
  const paged = await landed(page, ++seeks);
  s = await stats(page);
  shown = await shownAgainst(page, program, work, s.target);
  check(paged && s.target === 1150 && shown.diff === 0 && shown.lit > 0 && marks.length === 6,
        `PgDn lands on frame ${s.target}, the first of the next scene (1150 wanted; the bar marks ${marks.join(', ')}); ` +
        `the canvas equals the host's --shot (${shown.diff} pixels differ, ${shown.lit} lit)`);
  await page.keyboard.press('.');
  const on = await landed(page, ++seeks) && (await stats(page)).lastFrame;
  await page.keyboard.press(',');
  await page.keyboard.press(',');
  seeks += 2;
  const back = await landed(page, seeks) && (await stats(page)).lastFrame;
  check(on === 1151 && back === 1149, `'.' steps to frame ${on}, ',' twice to frame ${back}`);

  // A drag: from one point of the bar to another.
  const from = await barPoint(page, DragFrom), to = await barPoint(page, DragTo);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  for (let i = 1; i <= 10; ++i) await page.mouse.move(from.x + ((to.x - from.x) * i) / 10, from.y);
  await page.mouse.up();
  await waitFor(page, (f) => window.lumoPage.stats.target >= f, Math.floor(DragTo * 2292) - 4, Patience);
  const dragged = await landed(page, seeks + 1);
  s = await stats(page);
  check(dragged && Math.abs(s.target - Math.floor(DragTo * 2292)) <= 4,
        `a drag on the bar from ${DragFrom} to ${DragTo} lands on frame ${s.target} (${s.seeks - seeks} seeks on the way)`);
  seeks = s.seeks;

  // 's': the picture on the canvas as the host's --shot of that frame.
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: Patience }), page.keyboard.press('s')]);
  const saved = fs.readFileSync(await download.path());
  const name = /^lumotuuri-(\d+)m(\d\d)\.(\d\d)s-frame(\d+)\.png$/.exec(download.suggestedFilename());
  const shotFrame = name ? Number(name[4]) : -1;
  const host = shotFrame >= 0 ? hostShot(program, work, shotFrame, 0, 0) : null;
  const diff = host ? differingPixels(readPng(saved), readPng(host)) : -1;
  const aspect = (png) => png.subarray(33, 33 + 21).toString('hex');
  check(shotFrame === s.target && diff === 0 && aspect(saved) === aspect(host) && aspect(saved).includes('70485973'),
        `'s' saves ${download.suggestedFilename()}: frame ${shotFrame} as the host's --shot (${diff} pixels differ), its pixels' ` +
        'shape said as in the host\'s files');

  // Space plays on; m mutes; 0 louder.
  await page.keyboard.press(' ');
  await untilSound(page, true, Patience);
  const again = await loudest(page, 1000);
  const c = await stats(page);
  await page.keyboard.press('m');
  await untilSound(page, false, Patience);
  const muted = await loudest(page, 500);
  const m = await stats(page);
  await page.keyboard.press('0');
  const louder = await loudest(page, 500);
  const v = await stats(page);
  check(!c.paused && c.lastFrame > s.target && again > 0.01 && m.muted && muted === 0 && !v.muted && v.volume === 110 && louder > 0.01,
        `Space plays on (frame ${s.target} -> ${c.lastFrame}, sound ${again.toFixed(3)}); m mutes (${muted}); ` +
        `0 sounds again, louder (${v.volume} %, ${louder.toFixed(3)})`);

  await page.keyboard.press('q');
  check(await waitFor(page, () => window.lumoPage.stats.state === 'ended', null, Patience), 'q ends the show');
  check(errors.length === 0, `the player: no error on the page${errors.length ? ': ' + errors.join('; ') : ''}`);
  const t = await stats(page);
  console.log(`     seeks from the key or click to the picture drawn: ${t.seekMs.map((x) => x.toFixed(0)).join(' ')} ms`);
  await context.close();

  // ?t=frame:N: the show starts there.
  const start = await openPage(browser, html, `?t=frame:${StartFrame}`);
  await atMenu(start.page);
  await start.page.keyboard.press('1');
  const started = await waitFor(start.page, (f) => window.lumoPage.stats.lastFrame >= f + 10, StartFrame, 10000);
  const st = await stats(start.page);
  check(started && st.seeks === 1 && st.target === StartFrame && st.framesBackwards === 0 && st.maxSkew <= 1 && st.underruns === 0,
        `?t=frame:${StartFrame}: the show starts at frame ${st.target} and plays on (frame ${st.lastFrame}, ` +
        `${st.underruns} underruns, within ${st.maxSkew} frames of the sound)`);
  await start.context.close();
}

// 9. Content-Security-Policies the page cannot work under.
async function refusals(browser, html) {
  const strict = await servePage(browser, html, { 'Content-Security-Policy': "script-src 'unsafe-inline'" });
  const failed = await waitFor(strict.page, () => window.lumoPage && window.lumoPage.stats.state === 'failed', null, 10000);
  const line = await strict.page.evaluate(() => document.getElementById('help').innerText);
  check(failed && /wasm-unsafe-eval/.test(line) && !/press|Enter|1,/.test(line),
        `a policy without 'wasm-unsafe-eval': the page says "${line.replace(/\n/g, ' / ')}"`);
  await strict.context.close();

  const noBlob = await servePage(browser, html, { 'Content-Security-Policy': "script-src 'unsafe-inline' 'wasm-unsafe-eval'" });
  await atMenu(noBlob.page);
  const said = (await stats(noBlob.page)).notices.join(' ');
  await noBlob.page.keyboard.press('1');
  const plays = await waitFor(noBlob.page, () => window.lumoPage.stats.lastFrame >= 10, null, 5000);
  check(/blob:/.test(said) && plays && (await stats(noBlob.page)).outputRate === 0,
        `a policy without blob:: the page says "${said}" and the show plays silently`);
  const others = noBlob.asked.filter((u) => /^https?:/.test(u) && u !== Served);
  check(others.length === 0, `served: the page asks its server for nothing else (${others.join(', ') || 'nothing'})`);
  await noBlob.context.close();
}

async function main() {
  const [program, html, work, liveArg] = process.argv.slice(2);
  if (!work) throw new Error('usage: node page_in_chromium.js PROGRAM PAGE.html WORKDIR [LIVE_SECONDS]');
  const liveSeconds = Number(liveArg || 30);
  fs.mkdirSync(work, { recursive: true });
  // The host's pictures at each size.
  for (const size of Sizes) {
    const shots = ShotFrames.map((f) => `--shot=${f}:${path.join(work, `host_${f}_${size}.png`)}`);
    execFileSync(program, ['--headless', '--keys=1', `--size=${size}`, ...shots]);
  }

  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
  });
  try {
    await devicePixels(browser, program, html, work);

    const { page, errors } = await openPage(browser, html);
    check(await atMenu(page), 'the page opens from file:// and shows the menu');
    await virtualPictures(page, work);
    const canvasSize = await page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]);
    check(canvasSize[0] === 960 && canvasSize[1] === 720, `the canvas is the window's, ${canvasSize.join(' x ')}`);
    await howToLine(browser, html, page);

    // 4. Keys at the menu (the focus still on the gentle-flashes box).
    await page.keyboard.press('2');
    await page.waitForTimeout(200);
    check((await stats(page)).state === 'menu', "'2' leaves the menu waiting");
    const pressed = Date.now();
    await page.keyboard.press('1');
    check(await waitFor(page, () => window.lumoPage.stats.state === 'show', null, Patience), "'1' starts the show");
    check(await waitFor(page, () => window.lumoPage.stats.firstPictureMs >= 0, null, Patience),
          'the first picture of the show is drawn');

    await liveRun(page, liveSeconds, pressed);
    await endAndAgain(page);
    check(errors.length === 0, `no error on the page${errors.length ? ': ' + errors.join('; ') : ''}`);

    await playerControls(browser, program, html, work);
    await rates(browser, html);
    await touchScreen(browser, html);
    await refusals(browser, html);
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
