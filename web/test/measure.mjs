// Measures the browser build as docs/performance.md reports it: the download per file, the first
// frame (cold, warm, and over throttled networks), frame times at a 3x phone's shape with and
// without a slowed CPU, and memory over many runs. Not a test: it asserts nothing and takes a few
// minutes. scripts/measure-web runs it.
//
//   KICKBACK_SITE          the built site (default build/web/site)
//   KICKBACK_MEASURE_OUT   where measure.json and the screenshots go (default build/web/measure)
//   KICKBACK_CROPS         a folder for the crops of the title (drawn at 1x, 2x, 3x on a 3x screen)
//   KICKBACK_RUNS          runs for the memory figure (default 20)
//   KICKBACK_ONLY          a comma list of parts: sizes,load,frames,pacing,late,work,memory,
//                          crops (default all)
//   KICKBACK_SCALES        the drawing scales the frame times are measured at (default 1,2,3)
//   KICKBACK_AGAINST       other builds' sites (a comma list), measured in turn with this one
//                          (parts late, work)
//   KICKBACK_ROUNDS        rounds of the parts late and work (default 3)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serveWeb, stopServeWeb } from './site.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const site = path.resolve(process.env.KICKBACK_SITE || path.join(root, 'build/web/site'));
const out = path.resolve(process.env.KICKBACK_MEASURE_OUT || path.join(root, 'build/web/measure'));
const runs = Number(process.env.KICKBACK_RUNS || 20);
const only = (process.env.KICKBACK_ONLY || 'sizes,load,frames,pacing,late,work,memory,crops').split(',');
fs.mkdirSync(out, { recursive: true });

function percentiles(values) {
  const v = [...values].sort((a, b) => a - b);
  if (!v.length) return null;
  const at = (q) => v[Math.min(v.length - 1, Math.floor(q * v.length))];
  const r = (x) => Math.round(x * 100) / 100;
  return { frames: v.length, p25: r(at(0.25)), p50: r(at(0.5)), p95: r(at(0.95)), p99: r(at(0.99)),
    max: r(v[v.length - 1]) };
}
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

const chromiumPath = execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'],
  { encoding: 'utf8' }).trim();
const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args });
// Served by scripts/serve-web, as a good host serves it (the precompressed copies, the versioned
// files cached for good, the page and the worker revalidated); `plain` sends the files as they
// are, for the first frames without compression.
const server = await serveWeb(site);
const plain = only.includes('load') ? await serveWeb(site, '--plain') : null;
const url = server.url;
const result = { when: new Date().toISOString(), chromium: browser.version() };
const save = () => fs.writeFileSync(path.join(out, 'measure.json'), JSON.stringify(result, null, 2) + '\n');
const say = (...a) => console.log('measure:', ...a);

const firstFrame = async (p) => {
  await p.waitForFunction(() => window.kickbackTiming && window.kickbackTiming.firstFrameMs !== null,
    null, { timeout: 120000 });
  return Math.round(await p.evaluate(() => window.kickbackTiming.firstFrameMs));
};
const state = (p) => p.evaluate(() => Module.state());
async function until(p, check, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const s = await state(p).catch(() => null);
    if (s && check(s)) return s;
    await p.waitForTimeout(50);
  }
  throw new Error(`timed out; ${JSON.stringify(await state(p).catch(() => null))}`);
}
// Waits for `seconds` of game time; an advertisement card (which holds the game) is closed.
async function play(p, seconds) {
  const from = (await state(p)).time;
  const end = Date.now() + 60000;
  while ((await state(p)).time < from + seconds) {
    if (Date.now() > end) throw new Error(`no ${seconds} s of play; ${JSON.stringify(await state(p))}`);
    await closeAds(p);
    await p.waitForTimeout(50);
  }
}
async function tap(p, what) {
  const at = await p.evaluate((w) => Module.locate(w), what);
  if (!at) throw new Error(`${what} is not on screen`);
  await p.touchscreen.tap(at.x, at.y);
}
// An advertisement card on screen is closed with its X, as a player does.
async function closeAds(p) {
  for (let i = 0; i < 200 && await p.evaluate(() => Module.locate('AdCardClose')); i++) {
    await tap(p, 'AdCardClose');  // taken once the card's countdown is over
    await p.waitForTimeout(300);
  }
}

// One run as the browser test plays it: Play, three shots, the flight, the coins collected.
async function oneRun(p) {
  await play(p, 0.6);
  await tap(p, 'PlayGame');
  // Now and then an advertisement comes between: closed with its X, as a player does.
  const end = Date.now() + 120000;
  while ((await state(p)).scene !== 'Game') {
    if (Date.now() > end) throw new Error('no run after Play');
    if (await p.evaluate(() => Module.locate('AdCardClose'))) await tap(p, 'AdCardClose');
    else if (await p.evaluate(() => Module.locate('PlayGame'))) await tap(p, 'PlayGame');
    await p.waitForTimeout(300);
  }
  await closeAds(p);
  await play(p, 1.3);
  const saves = (await state(p)).saves;
  const { width, height } = p.viewportSize();
  for (let i = 0; i < 3; i++) {
    await closeAds(p);
    await p.touchscreen.tap(width * 0.5, height * 0.55);
    await play(p, 0.7);
  }
  const stop = Date.now() + 120000;
  while ((await state(p)).saves <= saves) {
    if (Date.now() > stop) throw new Error('the run did not end');
    await closeAds(p);
    await p.waitForTimeout(100);
  }
  await p.waitForFunction(() => Module.locate('Collect'), null, { timeout: 20000 });
  await play(p, 1.8);
  const before = (await state(p)).saves;
  await tap(p, 'Collect');
  await until(p, (s) => s.saves > before && s.scene === 'Update', 30000);
}

if (only.includes('sizes')) {
  const files = {};
  let raw = 0, gz = 0, br = 0;
  // The files and the sizes of their precompressed copies (the icons have none: PNG).
  for (const name of fs.readdirSync(site).sort()) {
    if (/\.(br|gz)$/.test(name)) continue;
    const size = (n) => (fs.existsSync(path.join(site, n)) ? fs.statSync(path.join(site, n)).size : null);
    const f = { raw: size(name), gzip: size(name + '.gz') ?? size(name), brotli: size(name + '.br') ?? size(name) };
    files[name] = f;
    raw += f.raw;
    gz += f.gzip;
    br += f.brotli;
  }
  result.sizes = { files, total: { raw, gzip: gz, brotli: br } };
  say('sizes', JSON.stringify(result.sizes.total));
  save();
}

if (only.includes('load')) {
  const load = {};
  // Cold: a new profile (nothing cached, no offline copy). Warm: a reload once the offline copy
  // serves the page.
  const cold = [], warm = [];
  for (let i = 0; i < 3; i++) {
    const c = await browser.newContext({ viewport: { width: 844, height: 390 }, hasTouch: true });
    const p = await c.newPage();
    await p.goto(url);
    cold.push(await firstFrame(p));
    await p.waitForFunction(() => navigator.serviceWorker.controller, null, { timeout: 30000 });
    await p.reload();
    warm.push(await firstFrame(p));
    await c.close();
  }
  load.coldMs = cold;
  load.warmMs = warm;
  // Each link cold (a new profile), compressed and plain in turn, three times each.
  for (const [name, mbps, rtt] of [['1.6 Mb/s, 150 ms', 1.6, 150], ['9 Mb/s, 150 ms', 9, 150],
    ['9 Mb/s, 40 ms', 9, 40]]) {
    const times = { compressed: [], plain: [] };
    for (let i = 0; i < 3; i++) {
      for (const [kind, at] of [['compressed', url], ['plain', plain.url]]) {
        const c = await browser.newContext({ viewport: { width: 844, height: 390 }, hasTouch: true });
        const p = await c.newPage();
        const cdp = await c.newCDPSession(p);
        await cdp.send('Network.enable');
        await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
        await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: rtt,
          downloadThroughput: (mbps * 1e6) / 8, uploadThroughput: (0.75e6) / 8 });
        await p.goto(at);
        times[kind].push(await firstFrame(p));
        await c.close();
      }
    }
    load[name] = times;
    say('load', name, JSON.stringify(times));
  }
  result.load = load;
  say('load', JSON.stringify(load));
  save();
}

if (only.includes('frames')) {
  const frames = {};
  const scales = (process.env.KICKBACK_SCALES || '1,2,3').split(',').map(Number);
  for (const scale of scales) {
    for (const slow of [1, 4]) {
      // The run: from the Play press to the rest, three shots fired.
      const t = await flight(url, { slow, query: `?scale=${scale}`, fromPlay: true });
      const key = `scale ${scale}, cpu ${slow}x`;
      // The work of a callback by the logic frames it ran (each draws one picture): what a late
      // frame costs against an ordinary one.
      const byLogic = {};
      t.work.forEach((w, i) => { (byLogic[t.logic[i]] = byLogic[t.logic[i]] || []).push(w); });
      const costMs = Object.fromEntries(Object.entries(byLogic).map(([n, w]) =>
        [n, { callbacks: w.length, medianMs: Math.round(median(w) * 100) / 100 }]));
      frames[key] = { buffer: t.buffer, intervalMs: percentiles(t.interval),
        workMs: percentiles(t.work), byLogicFrames: costMs };
      say('frames', key, JSON.stringify(frames[key]));
    }
  }
  result.frames = frames;
  save();
}

// A display at `hz` for the page: its animation callbacks come once a refresh with the refresh's
// own time, as a phone's display gives them (headless Chromium paces at 60 Hz whatever it shows).
// Refreshes the page has no time for are late, as on a real device.
function displayAt(hz) {
  const period = 1000 / hz;
  const realNow = performance.now.bind(performance);
  let refresh = realNow();
  let waiting = [];
  window.requestAnimationFrame = (cb) => { waiting.push(cb); return waiting.length; };
  window.cancelAnimationFrame = () => {};
  const next = () => {
    refresh += period;
    const due = waiting;
    waiting = [];
    for (const cb of due) cb(refresh);
    setTimeout(next, Math.max(0, refresh + period - realNow()));
  };
  setTimeout(next, period);
}

if (only.includes('pacing')) {
  const pacing = {};
  for (const hz of [120, 90, 60]) {
    const c = await browser.newContext({ viewport: { width: 844, height: 390 }, hasTouch: true });
    const p = await c.newPage();
    await p.addInitScript(displayAt, hz);
    await p.goto(`${url}?scale=1`);
    await firstFrame(p);
    await play(p, 0.6);
    await tap(p, 'PlayGame');
    await until(p, (s) => s.scene === 'Game');
    await closeAds(p);
    await play(p, 1.3);
    const { width, height } = p.viewportSize();
    await p.touchscreen.tap(width * 0.5, height * 0.55);
    await play(p, 0.3);  // the shot's shake and the launch
    const from = await p.evaluate(() => window.kickbackTiming.gunX.length);
    await play(p, 1.0);
    const t = await p.evaluate((f) => ({ x: window.kickbackTiming.gunX.slice(f),
      fraction: window.kickbackTiming.fraction.slice(f),
      logic: window.kickbackTiming.logicFrames.slice(f) }), from);
    const steps = [];
    for (let i = 1; i < t.x.length; i++) steps.push(t.x[i] - t.x[i - 1]);
    // Each refresh's step against the mean step around it (a flight slows as it goes).
    const around = 8;
    const off = [];
    for (let i = around; i < steps.length - around; i++) {
      const window_ = steps.slice(i - around, i + around + 1);
      const mean = window_.reduce((a, b) => a + b, 0) / window_.length;
      off.push(Math.abs(steps[i] / mean - 1));
    }
    const r = (v) => Math.round(v * 1000) / 1000;
    pacing[`${hz} Hz`] = {
      refreshes: t.x.length,
      newPicture: r(steps.filter((d) => d !== 0).length / steps.length),
      stepWithin5PercentOfMean: r(off.filter((o) => o <= 0.05).length / off.length),
      largestStepOff: r(Math.max(...off)),
      newestLogicFrameShown: r(t.fraction.filter((f) => f === 1).length / t.fraction.length),
      logicFramesPerRefresh: r(t.logic.reduce((a, b) => a + b, 0) / t.logic.length),
    };
    say('pacing', hz, JSON.stringify(pacing[`${hz} Hz`]));
    await c.close();
  }
  result.pacing = pacing;
  save();
}

// One run's flight at 844x390 on a 3x phone with the CPU slowed `slow` times, from the page at
// `at`: per callback, the work, the time since the one before and the logic frames it ran (null
// where a build does not say), counted once the camera's intro is over, or from the Play press
// with `fromPlay`.
async function flight(at, { slow = 4, hz = 0, query = '', fromPlay = false } = {}) {
  const c = await browser.newContext({ viewport: { width: 844, height: 390 },
    deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  try {
    const p = await c.newPage();
    if (hz) await p.addInitScript(displayAt, hz);
    await p.goto(at + query);
    await firstFrame(p);
    const cdp = await c.newCDPSession(p);
    if (slow > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: slow });
    await play(p, 0.6);
    await tap(p, 'PlayGame');
    await until(p, (s) => s.scene === 'Game');
    await closeAds(p);
    const counted = () => p.evaluate(() => window.kickbackTiming.workMs.length);
    let from = fromPlay ? await counted() : 0;
    await play(p, 1.3);
    if (!fromPlay) from = await counted();
    const { width, height } = p.viewportSize();
    for (let i = 0; i < 3; i++) {
      await p.touchscreen.tap(width * 0.5, height * 0.55);
      await play(p, 1.2);
    }
    return await p.evaluate((f) => ({ work: window.kickbackTiming.workMs.slice(f),
      interval: window.kickbackTiming.frameMs.slice(f),
      logic: window.kickbackTiming.logicFrames ? window.kickbackTiming.logicFrames.slice(f) : null,
      picture: window.kickbackTiming.pictureMs ? window.kickbackTiming.pictureMs.slice(f) : null,
      buffer: document.getElementById('canvas').width + 'x' + document.getElementById('canvas').height }), from);
  } finally {
    await c.close();
  }
}

// The sites to hold this one against (KICKBACK_AGAINST: other builds' site folders, separated by
// commas), served the same way; their runs are taken in turn with this one's, named `against`,
// `against 2`, …
const againstSites = (process.env.KICKBACK_AGAINST || '').split(',').filter(Boolean);
const against = [];
for (const folder of againstSites) against.push(await serveWeb(path.resolve(folder)));
const sites = [['this', url], ...against.map((a, i) => [i ? `against ${i + 1}` : 'against', a.url])];
const rounds = Number(process.env.KICKBACK_ROUNDS || 3);

// Late callbacks: the same flight with the display at 60, 30 and 20 Hz (an init script), so
// that every callback runs 1, 2 or 3 logic frames over the very same pictures, at 4x slow-down.
if (only.includes('late')) {
  const late = {};
  const r2 = (x) => Math.round(x * 100) / 100;
  for (let round = 0; round < rounds; round++) {
    for (const [name, at] of sites) {
      // Each round in another order, so that no display rate always comes first.
      const order = [[60, 30, 20], [30, 20, 60], [20, 60, 30]][round % 3];
      for (const hz of order) {
        const t = await flight(at, { hz, query: '?scale=2' });
        const key = `${name}, ${hz} Hz`;
        const l = late[key] = late[key] || { work: [], picture: [], logicEach: [] };
        l.work.push(...t.work);
        if (t.picture) {
          l.picture.push(...t.picture);
          // What one logic frame cost in each callback: the work but the picture, per frame.
          t.work.forEach((w, i) => { if (t.logic[i] > 0) l.logicEach.push((w - t.picture[i]) / t.logic[i]); });
        }
      }
    }
    say('late', `round ${round + 1}`);
  }
  result.late = {};
  for (const [name] of sites) {
    const one = late[`${name}, 60 Hz`];
    result.late[name] = Object.fromEntries([60, 30, 20].map((hz) => {
      const l = late[`${name}, ${hz} Hz`];
      const row = { callbacks: l.work.length, workMs: percentiles(l.work),
        ratioToOne: r2(median(l.work) / median(one.work)) };
      if (l.picture.length) {
        row.pictureMsP50 = r2(median(l.picture));
        row.logicFrameMsP50 = r2(median(l.logicEach));
      }
      return [`${hz} Hz (${60 / hz} logic frames a callback)`, row];
    }));
    say('late', name, JSON.stringify(result.late[name]));
  }
  save();
}

// The work per callback through a run's flight at 4x slow-down, at each build's own drawing
// scale and at 2x for both, the builds in turn.
if (only.includes('work')) {
  const work = {};
  for (let round = 0; round < rounds; round++) {
    for (const query of ['', '?scale=2']) {
      for (const [name, at] of sites) {
        const t = await flight(at, { query });
        const key = `${name}${query ? ', ' + query : ', own scale'}`;
        work[key] = work[key] || { work: [], buffer: t.buffer };
        work[key].work.push(...t.work);
      }
    }
    say('work', `round ${round + 1}`);
  }
  result.work = Object.fromEntries(Object.entries(work).map(([k, v]) =>
    [k, { buffer: v.buffer, ...percentiles(v.work) }]));
  say('work', JSON.stringify(result.work));
  save();
}

if (only.includes('memory')) {
  const c = await browser.newContext({ viewport: { width: 844, height: 390 }, hasTouch: true });
  const p = await c.newPage();
  await p.goto(url);
  await firstFrame(p);
  const cdp = await c.newCDPSession(p);
  await cdp.send('Performance.enable');
  const sample = async () => {
    await cdp.send('HeapProfiler.collectGarbage');
    const m = Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics
      .map((x) => [x.name, x.value]));
    const wasm = await p.evaluate(() => [Module.HEAP8.length, Module.state().heapInUse]);
    return { wasmMemoryMB: +(wasm[0] / 1048576).toFixed(2), heapInUseMB: +(wasm[1] / 1048576).toFixed(2),
      jsHeapMB: +(m.JSHeapUsedSize / 1048576).toFixed(2), nodes: m.Nodes };
  };
  const samples = [await sample()];
  for (let i = 1; i <= runs; i++) {
    try {
      await oneRun(p);
    } catch (e) {
      await p.screenshot({ path: path.join(out, `memory-run-${i}-stuck.png`) });
      result.memoryError = `run ${i}: ${e.message}; ${JSON.stringify(await state(p))}`;
      say('memory', result.memoryError);
      break;
    }
    samples.push(await sample());
    say('memory', `run ${i}`, JSON.stringify(samples[samples.length - 1]));
  }
  result.memory = samples;
  save();
  await c.close();
}

if (only.includes('crops')) {
  const folder = process.env.KICKBACK_CROPS ? path.resolve(process.env.KICKBACK_CROPS) : out;
  fs.mkdirSync(folder, { recursive: true });
  for (const scale of [1, 2, 3]) {
    const c = await browser.newContext({ viewport: { width: 844, height: 390 },
      deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    const p = await c.newPage();
    await p.goto(`${url}?scale=${scale}`);
    await firstFrame(p);
    await play(p, 0.8);
    // The title, top centre of the upgrade screen.
    await p.screenshot({ path: path.join(folder, `title-at-${scale}x.png`),
      clip: { x: 326, y: 16, width: 192, height: 40 } });
    await p.screenshot({ path: path.join(out, `screen-at-${scale}x.png`) });
    await c.close();
  }
}

await browser.close();
await stopServeWeb(server);
await stopServeWeb(plain);
for (const a of against) await stopServeWeb(a);
say(`written to ${path.join(out, 'measure.json')}`);
