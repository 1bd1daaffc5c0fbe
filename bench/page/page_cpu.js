// page_cpu.js - what the browser page costs, in Debian's Chromium
// (headless), side by side with the floor page (bench/page/floor.html):
// run by hand, not by the test command.
//
//   node bench/page/page_cpu.js PAGE.html[?QUERY][,PAGE.html[?QUERY]...] [SECONDS] [WIDTHxHEIGHT]
//
// QUERY goes to its page (rate=48000: the sound through the resampler;
// draw=webgl or draw=2d: the way the canvas is drawn), the first page's to
// the floors too (their context at that rate).  Several pages, separated
// by commas, are measured side by side (an older build against a newer
// one).  SECONDS 125 measures the whole show; the first 30 s are its
// opening, whose pictures mostly stand still.
//
// One Chromium for each page, each in a window of WIDTHxHEIGHT (960x720)
// opened from file://, and two for the floor (bench/page/floor.html), the
// least that any page with sound and a picture of that size costs (an
// audio context at the same rate running a worklet that plays silence, a
// canvas of the window's device pixels, an animation-frame loop that draws
// nothing), once as it is and once putting a few pixels on its canvas at
// every animation frame (what a picture that changes at every refresh of
// the display costs the browser, whatever the page does to make it).  All
// are clicked at the same moment and measured over the same seconds, so
// that the rest of the machine's load falls on all alike.  Prints:
//   - the page's size in bytes;
//   - the time from the click to the first picture of the show drawn on
//     the canvas (as the page measures it, and as the bench sees it);
//   - the CPU time of all of each Chromium's processes over SECONDS (30),
//     as a share of one core, by kind of process, and each page's against
//     the floor's (the ratio) and the moving floor's;
//   - the time the page's own code took (the page's stats.workMs);
//   - what the live run saw: underruns, pictures shown and how many of
//     them were put on the canvas (the others equal the one before), the
//     largest skew, how the canvas was drawn.
// Headless Chromium draws without a GPU here (software compositing, and
// WebGL, where a page uses it, on the CPU through SwiftShader): the
// figures are what a machine without a GPU pays.
// LUMO_CHROMIUM_FLAGS adds flags to Chromium's command line.
// The page needs playwright-core (scripts/npm-deps.sh puts it in
// tests/page/node_modules).
'use strict';

const fs = require('fs');
const path = require('path');
const { chromium } = require(path.join(__dirname, '../../tests/page/node_modules/playwright-core'));

const ClockTicks = 100;  // USER_HZ: /proc/<pid>/stat counts CPU time in 1/100 s

// Every process under pid (pid included) with its CPU seconds so far.
function cpuTree(pid) {
  const children = new Map();
  const names = new Map();
  const cpu = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
    } catch (e) {
      continue;
    }
    const close = stat.lastIndexOf(')');
    const fields = stat.slice(close + 2).split(' ');
    const ppid = Number(fields[1]);
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(Number(entry));
    cpu.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / ClockTicks);
    let cmd = '';
    try {
      cmd = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8');
    } catch (e) {}
    const type = /--type=([a-z-]+)/.exec(cmd);
    names.set(Number(entry), type ? type[1] : 'browser');
  }
  const out = new Map();
  const walk = (p) => {
    out.set(p, { name: names.get(p) || '?', seconds: cpu.get(p) || 0 });
    for (const c of children.get(p) || []) walk(c);
  };
  walk(pid);
  return out;
}

// CPU seconds by process kind between two snapshots.
function spent(before, after) {
  const byKind = new Map();
  let total = 0;
  for (const [pid, a] of after) {
    const b = before.get(pid);
    const s = a.seconds - (b ? b.seconds : 0);
    total += s;
    byKind.set(a.name, (byKind.get(a.name) || 0) + s);
  }
  return { total, byKind };
}

function report(label, cost, seconds) {
  const kinds = [...cost.byKind].filter(([, s]) => s > 0).map(([k, s]) => `${k} ${((100 * s) / seconds).toFixed(2)} %`);
  console.log(`${label}: ${((100 * cost.total) / seconds).toFixed(2)} % of one core (${kinds.join(', ')})`);
}

function launch() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', ...(process.env.LUMO_CHROMIUM_FLAGS || '').split(' ').filter(Boolean)],
  });
}

// The processes whose parent is pid.
function childrenOf(pid) {
  const out = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      if (Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) === pid) out.push(Number(entry));
    } catch (e) {}
  }
  return out;
}

// Opens file at the address in a new browser's page of width x height and
// waits until ready(window) holds; { browser, page, pid }: pid is the
// browser's main process, the one child of this process that the launch
// added.
async function open(file, query, width, height, ready) {
  const had = new Set(childrenOf(process.pid));
  const browser = await launch();
  const added = childrenOf(process.pid).filter((p) => !had.has(p));
  if (added.length !== 1) throw new Error(`the browser's process is not known (${added.length} new processes)`);
  const page = await browser.newPage({ viewport: { width, height } });
  await page.goto(`file://${path.resolve(file)}${query ? `?${query}` : ''}`);
  await page.waitForFunction(ready);
  return { browser, page, pid: added[0] };
}

async function main() {
  const [addresses, secondsArg, sizeArg] = process.argv.slice(2);
  if (!addresses) throw new Error('usage: node page_cpu.js PAGE.html[?QUERY][,PAGE.html[?QUERY]...] [SECONDS] [WIDTHxHEIGHT]');
  const shows = addresses.split(',').map((a) => {
    const [html, query] = a.split('?');
    return { address: a, html, query };
  });
  const seconds = Number(secondsArg || 30);
  const [width, height] = (sizeArg || '960x720').split('x').map(Number);
  const query = shows[0].query;  // the floors' rate is the first page's
  for (const s of shows) console.log(`page ${s.address}: ${fs.statSync(s.html).size} bytes`);
  console.log(`${width} x ${height}, ${seconds} s of the show`);

  const ready = () => window.lumoPage && window.lumoPage.stats.state === 'menu';
  for (const s of shows) Object.assign(s, await open(s.html, s.query, width, height, ready));
  const floorReady = () => window.floor && window.floor.state === 'ready';
  const floorFile = path.join(__dirname, 'floor.html');
  const floor = await open(floorFile, query, width, height, floorReady);
  const moving = await open(floorFile, `${query ? `${query}&` : ''}animate`, width, height, floorReady);
  const all = [...shows, floor, moving];
  try {
    const idle = Math.min(seconds, 10);
    let before = cpuTree(shows[0].pid);
    await shows[0].page.waitForTimeout(idle * 1000);
    report(`${shows[0].address} at the menu, ${idle} s`, spent(before, cpuTree(shows[0].pid)), idle);

    const clicked = Date.now();
    await Promise.all(all.map((x) => x.page.mouse.click(width / 2, height / 2)));
    for (const s of shows) {
      await s.page.waitForFunction(() => window.lumoPage.stats.firstPictureMs >= 0, null, { polling: 'raf' });
      const measured = await s.page.evaluate(() => window.lumoPage.stats.firstPictureMs);
      console.log(`${s.address}: click to the first picture ${measured.toFixed(0)} ms as the page measures it, ` +
                  `${Date.now() - clicked} ms as the bench sees it`);
    }

    const befores = all.map((x) => cpuTree(x.pid));
    const works = await Promise.all(shows.map((s) => s.page.evaluate(() => window.lumoPage.stats.workMs)));
    await shows[0].page.waitForTimeout(seconds * 1000);
    const costs = all.map((x, i) => spent(befores[i], cpuTree(x.pid)));
    const floorCost = costs[shows.length], movingCost = costs[shows.length + 1];
    const f = await floor.page.evaluate(() => ({ ...window.floor }));
    report(`the floor (${f.rate} Hz, ${f.state})`, floorCost, seconds);
    report('the floor drawing a little at every refresh', movingCost, seconds);
    for (let i = 0; i < shows.length; ++i) {
      const s = await shows[i].page.evaluate(() => ({ ...window.lumoPage.stats }));
      report(shows[i].address, costs[i], seconds);
      console.log(`  against the floor ${(costs[i].total / floorCost.total).toFixed(2)}, ` +
                  `against the floor drawing at every refresh ${(costs[i].total / movingCost.total).toFixed(2)}`);
      const work = s.workMs - works[i];
      console.log(`  the page's own code: ${(work / seconds / 10).toFixed(2)} % of one core ` +
                  `(${(work / seconds).toFixed(1)} ms a second: running the machine, rendering, scaling, drawing)`);
      console.log(`  live run: ${s.underruns} underruns, ${s.pictures} pictures shown (frame ${s.lastFrame}), ` +
                  `${s.canvasDraws} of them put on the canvas${s.drawing ? ` (${s.drawing})` : ''}, ` +
                  `skew at most ${s.maxSkew} frames, output at ${s.outputRate} Hz`);
    }
  } finally {
    for (const x of all) await x.browser.close();
  }
}

main().catch((e) => {
  console.error(`page_cpu: ${e.stack || e}`);
  process.exit(1);
});
