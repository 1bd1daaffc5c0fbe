// seek_latency.js - how quickly the page's player answers, in Debian's
// Chromium (headless): run by hand, not by the test command.
//
//   node bench/page/seek_latency.js PAGE.html [ROUNDS] [WIDTHxHEIGHT]
//
// Opens the page (960x720 unless given) from file://, starts the show with
// music, waits until the scout has kept all its states, then, ROUNDS (3)
// times over, seeks by each way of the table below (keys and clicks on the
// seek bar, playing and paused, targets over the whole show) and pauses
// and plays again.  Prints for each way the times the page measures:
//   - seek: from the key's or the click's event time stamp to the new
//     picture drawn on the canvas (stats.seekMs), and to the start of the
//     animation frame that puts it on the screen (stats.seekShownMs);
//   - pause: from Space's time stamp to the moment the first silent sample
//     leaves the browser (stats.silenceMs: the worklet's first silent
//     render quantum, placed on the output's clock by getOutputTimestamp).
// and the largest of each over all ways, against the targets (a seek's
// picture on the screen within 100 ms, silence within 50 ms).
// The page needs playwright-core (scripts/npm-deps.sh puts it in
// tests/page/node_modules).
'use strict';

const path = require('path');
const { chromium } = require(path.join(__dirname, '../../tests/page/node_modules/playwright-core'));

// The ways a seek is asked for: a key, or a click at a part of the bar's
// width; some while the show is paused.
const Ways = [
  { name: 'Home', key: 'Home' },
  { name: 'Right (5 s on)', key: 'ArrowRight' },
  { name: 'Left (5 s back)', key: 'ArrowLeft' },
  { name: 'PgDn (next scene)', key: 'PageDown' },
  { name: 'PgUp (previous scene)', key: 'PageUp' },
  { name: 'click at 0.02 of the bar', click: 0.02 },
  { name: 'click at 0.5 of the bar', click: 0.5 },
  { name: 'click at 0.99 of the bar', click: 0.99 },
  { name: 'click at 0.75, paused', click: 0.75, paused: true },
  { name: '. (a frame on), paused', key: '.', paused: true },
];

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[s.length >> 1] : NaN;
};
const stats = (page) => page.evaluate(() => ({ ...window.lumoPage.stats }));

async function until(page, predicate, arg, what) {
  try {
    await page.waitForFunction(predicate, arg, { timeout: 20000, polling: 10 });
  } catch (e) {
    throw new Error(`waited 20 s for ${what}`);
  }
}

// Pauses or plays (Space) and waits until the page has done so: paused with
// its silence heard, or playing with the picture moving again.
async function setPaused(page, on) {
  const s = await stats(page);
  if (s.paused === on) return;
  await page.keyboard.press(' ');
  if (on) await until(page, (n) => window.lumoPage.stats.silenceMs.length > n, s.silenceMs.length, 'the silence');
  else await until(page, (f) => !window.lumoPage.stats.paused && window.lumoPage.stats.lastFrame > f + 2, s.lastFrame, 'the show to play on');
}

// Clicks the seek bar at a part of its width: the pointer moves there
// first, which brings the bar into view.
async function clickBar(page, part) {
  const at = await page.evaluate((p) => {
    const b = document.getElementById('bar-track').getBoundingClientRect();
    return { x: b.x + b.width * p, y: b.y + b.height / 2 };
  }, part);
  await page.mouse.move(at.x, at.y - 40);
  await page.mouse.move(at.x, at.y);
  await until(page, () => window.lumoPage.stats.barShown, null, 'the bar');
  await page.mouse.click(at.x, at.y);
}

// Asks for a seek the way w does; waits until its picture is on the screen.
async function seek(page, w) {
  await setPaused(page, !!w.paused);
  let s = await stats(page);
  // Away from the show's start, so that Home and Left move, and from its
  // end, so that Right and PgDn do.
  if (s.lastFrame < 300 || s.lastFrame > 1900) {
    await clickBar(page, 0.4);
    await until(page, (n) => window.lumoPage.stats.seekShownMs.length > n, s.seekShownMs.length, 'a seek to the middle');
    s = await stats(page);
  }
  const n = s.seekShownMs.length;
  if (w.key) await page.keyboard.press(w.key);
  else await clickBar(page, w.click);
  await until(page, (k) => window.lumoPage.stats.seekShownMs.length > k, n, `the seek of ${w.name}`);
  const t = await stats(page);
  return { drawn: t.seekMs[t.seekMs.length - 1], shown: t.seekShownMs[t.seekShownMs.length - 1], frame: t.target };
}

async function main() {
  const [html, roundsArg, sizeArg] = process.argv.slice(2);
  if (!html) throw new Error('usage: node seek_latency.js PAGE.html [ROUNDS] [WIDTHxHEIGHT]');
  const rounds = Number(roundsArg || 3);
  const [width, height] = (sizeArg || '960x720').split('x').map(Number);
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
  });
  try {
    const page = await browser.newPage({ viewport: { width, height } });
    await page.goto(`file://${path.resolve(html)}`);
    await until(page, () => window.lumoPage && window.lumoPage.stats.state === 'menu', null, 'the menu');
    await page.keyboard.press('1');
    await until(page, () => window.lumoPage.stats.lastFrame >= 20 && window.lumoPage.stats.scoutStates >= 125, null,
                'the show and the scout');
    console.log(`${width} x ${height}, ${rounds} rounds; the scout's ${(await stats(page)).scoutStates} states kept`);

    const seen = Ways.map(() => ({ drawn: [], shown: [], frames: [] }));
    const pauses = [];
    for (let r = 0; r < rounds; ++r) {
      for (let i = 0; i < Ways.length; ++i) {
        const got = await seek(page, Ways[i]);
        seen[i].drawn.push(got.drawn);
        seen[i].shown.push(got.shown);
        seen[i].frames.push(got.frame);
      }
      for (let k = 0; k < 3; ++k) {
        await setPaused(page, false);
        await setPaused(page, true);
        const s = await stats(page);
        pauses.push(s.silenceMs[s.silenceMs.length - 1]);
      }
    }
    const f = (x) => x.toFixed(1);
    for (let i = 0; i < Ways.length; ++i)
      console.log(`${Ways[i].name.padEnd(26)} to the canvas median ${f(median(seen[i].drawn))} max ${f(Math.max(...seen[i].drawn))} ms, ` +
                  `on the screen median ${f(median(seen[i].shown))} max ${f(Math.max(...seen[i].shown))} ms ` +
                  `(frames ${seen[i].frames.join(' ')})`);
    const allShown = seen.flatMap((s) => s.shown);
    console.log(`seek, key or click to the picture on the screen: median ${f(median(allShown))} ms, ` +
                `largest ${f(Math.max(...allShown))} ms of ${allShown.length} (target: under 100 ms)`);
    console.log(`pause, Space to silence leaving the browser: median ${f(median(pauses))} ms, ` +
                `largest ${f(Math.max(...pauses))} ms of ${pauses.length} (target: under 50 ms)`);
    const s = await stats(page);
    console.log(`live run: ${s.underruns} underruns, ${s.seeks} seeks landed`);
  } finally {
    await browser.close();
  }
}

main().catch((e) => {
  console.error(`seek_latency: ${e.stack || e}`);
  process.exit(1);
});
