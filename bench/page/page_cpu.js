// page_cpu.js - what the browser page costs, in Debian's Chromium
// (headless): run by hand, not by the test command.
//
//   node bench/page/page_cpu.js build/page/lumotuuri.html[?QUERY] [SECONDS] [WIDTHxHEIGHT]
//
// QUERY goes to the page (rate=48000: the sound through the resampler).
// SECONDS 125 measures the whole show; the first 30 s are its opening,
// whose pictures mostly stand still.
//
// Opens the page from file:// in a window of WIDTHxHEIGHT (960x720), starts
// the show with music by a click on the picture, and prints:
//   - the page's size in bytes;
//   - the time from the click to the first picture of the show drawn on
//     the canvas (as the page measures it, and as the bench sees it);
//   - the CPU time of all of Chromium's processes over SECONDS (30) of the
//     show, per second of show, as a share of one core, by kind of
//     process, and the same for 10 s of the page at the menu (what
//     Chromium costs with the page doing nothing);
//   - the time the page's own code took (the page's stats.workMs);
//   - what the live run saw: underruns, pictures shown and how many of
//     them were put on the canvas (the others equal the one before), the
//     largest skew.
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

async function main() {
  const [address, secondsArg, sizeArg] = process.argv.slice(2);
  if (!address) throw new Error('usage: node page_cpu.js PAGE.html[?QUERY] [SECONDS] [WIDTHxHEIGHT]');
  const [html, query] = address.split('?');
  const seconds = Number(secondsArg || 30);
  const [width, height] = (sizeArg || '960x720').split('x').map(Number);
  console.log(`page: ${fs.statSync(html).size} bytes`);

  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', ...(process.env.LUMO_CHROMIUM_FLAGS || '').split(' ').filter(Boolean)],
  });
  const browserPid = browser.process ? browser.process().pid : null;
  try {
    const page = await browser.newPage({ viewport: { width, height } });
    await page.goto(`file://${path.resolve(html)}${query ? `?${query}` : ''}`);
    await page.waitForFunction(() => window.lumoPage && window.lumoPage.stats.state === 'menu');
    const pid = browserPid || process.pid;

    const idle = Math.min(seconds, 10);
    let before = cpuTree(pid);
    await page.waitForTimeout(idle * 1000);
    report(`at the menu, ${idle} s`, spent(before, cpuTree(pid)), idle);

    const clicked = Date.now();
    await page.mouse.click(width / 2, height / 2);
    await page.waitForFunction(() => window.lumoPage.stats.firstPictureMs >= 0, null, { polling: 'raf' });
    const seen = Date.now() - clicked;
    const measured = await page.evaluate(() => window.lumoPage.stats.firstPictureMs);
    console.log(`click to the first picture: ${measured.toFixed(0)} ms as the page measures it, ` +
                `${seen} ms as the bench sees it`);

    before = cpuTree(pid);
    const workBefore = await page.evaluate(() => window.lumoPage.stats.workMs);
    await page.waitForTimeout(seconds * 1000);
    const cost = spent(before, cpuTree(pid));
    const s = await page.evaluate(() => ({ ...window.lumoPage.stats }));
    report(`the show, ${seconds} s`, cost, seconds);
    const work = s.workMs - workBefore;
    console.log(`the page's own code in the show: ${(work / seconds / 10).toFixed(2)} % of one core ` +
                `(${(work / seconds).toFixed(1)} ms a second: running the machine, rendering, scaling, putImageData)`);
    console.log(`live run: ${s.underruns} underruns, ${s.pictures} pictures shown (frame ${s.lastFrame}), ` +
                `${s.canvasDraws} of them put on the canvas, ` +
                `skew at most ${s.maxSkew} frames, output at ${s.outputRate} Hz`);
  } finally {
    await browser.close();
  }
}

main().catch((e) => {
  console.error(`page_cpu: ${e.stack || e}`);
  process.exit(1);
});
