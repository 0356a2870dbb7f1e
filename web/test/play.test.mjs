// Plays the browser build in headless Chromium as a player would: load the page, start a run,
// tap three times, collect the coins, reload, and find them kept. Every step leaves a
// screenshot in the output folder, and the page's own timing is written beside them.
//
//   KICKBACK_SITE      the built site (default build/web/site)
//   KICKBACK_WEB_OUT   where screenshots and timing go (default build/web/test-output)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { decodePng, distinctColours } from './png.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const site = path.resolve(process.env.KICKBACK_SITE || path.join(root, 'build/web/site'));
const out = path.resolve(process.env.KICKBACK_WEB_OUT || path.join(root, 'build/web/test-output'));

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

// A static file server on the loopback address, for the site folder only.
function serve(folder) {
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    const file = path.resolve(folder, '.' + (name.endsWith('/') ? name + 'index.html' : name));
    if (!file.startsWith(folder + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-store',
    });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this name
    }
  }
  throw new Error('no chromium on PATH (Debian package chromium; scripts/test-web installs it)');
}

function summary(values) {
  const v = [...values].sort((a, b) => a - b);
  if (v.length === 0) return null;
  const at = (q) => v[Math.min(v.length - 1, Math.floor(q * v.length))];
  const mean = v.reduce((s, x) => s + x, 0) / v.length;
  const r = (x) => Math.round(x * 100) / 100;
  return { frames: v.length, mean: r(mean), median: r(at(0.5)), p95: r(at(0.95)), max: r(v[v.length - 1]) };
}

let server, browser, context, page, url;
const steps = [];
const errors = [];
const outside = [];
const timing = {};

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'index.html')), `no site at ${site}: run scripts/build-web`);
  fs.rmSync(out, { recursive: true, force: true });
  fs.mkdirSync(out, { recursive: true });
  server = await serve(site);
  url = `http://127.0.0.1:${server.address().port}/`;
  const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader'];
  // Chromium's sandbox refuses to start as root; anywhere else it stays on.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await chromium.launch({ executablePath: findChromium(), headless: true, args });
  context = await browser.newContext({ viewport: { width: 1280, height: 720 }, hasTouch: true });
  // The page may reach our server only. Anything else (a link the game opens) is recorded and
  // stopped here, before it leaves the machine.
  await context.route((u) => !u.href.startsWith(url), (route) => {
    outside.push(route.request().url());
    return route.abort('blockedbyclient');
  });
  page = await context.newPage();
  page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(`console error: ${m.text()}`);
  });
});

after(async () => {
  fs.writeFileSync(path.join(out, 'timing.json'), JSON.stringify(timing, null, 2) + '\n');
  console.log(`timing: ${JSON.stringify(timing)}`);
  fs.writeFileSync(path.join(out, 'steps.txt'), [...steps, ...errors].join('\n') + '\n');
  await browser?.close();
  server?.close();
});

const state = () => page.evaluate(() => Module.state());
const sound = () => page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ?
  Module.SDL2.audioContext.state : 'none'));
const locate = (what) => page.evaluate((w) => Module.locate(w), what);

// Waits until `check(state)` holds, polling the game.
async function until(what, check, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    last = await state().catch(() => null);
    if (last && check(last)) return last;
    await page.waitForTimeout(50);
  }
  throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(last)}`);
}

// Waits until the game has run `seconds` more of its own time.
async function play(seconds) {
  const from = (await state()).time;
  await until(`${seconds} s of play`, (s) => s.time >= from + seconds);
}

async function shot(name) {
  const file = path.join(out, `${String(steps.length + 1).padStart(2, '0')}-${name}.png`);
  const png = await page.screenshot({ path: file });
  const colours = distinctColours(decodePng(png));
  steps.push(`${path.basename(file)}: ${colours} colours; ${JSON.stringify(await state())}`);
  return colours;
}

async function firstFrame() {
  await page.waitForFunction(() => window.kickbackTiming && window.kickbackTiming.firstFrameMs !== null,
    null, { timeout: 60000 });
  return page.evaluate(() => window.kickbackTiming.firstFrameMs);
}

// Presses a button with the mouse, or with a finger; returns false when it is not on screen or
// disabled.
async function press(what, { touch = false } = {}) {
  const at = await locate(what);
  if (!at || !at.enabled) return false;
  if (touch) await page.touchscreen.tap(at.x, at.y);
  else await page.mouse.click(at.x, at.y);
  return true;
}

test('a run played in the browser keeps its coins across a reload', async () => {
  await page.goto(url);
  timing.loadToFirstFrameMs = Math.round(await firstFrame());
  await play(0.2);
  assert.ok(await shot('first-frame') > 50, 'the first frame is drawn');
  const fresh = await state();
  assert.deepEqual([fresh.coins, fresh.best], [0, 0], 'a first visit starts a new player');

  // Headless Chromium lets any page play sound; a phone's browser holds the context suspended
  // until the first gesture. Put it where a phone would have it: the first touch must start it.
  await page.evaluate(() => Module.SDL2.audioContext.suspend());
  assert.equal(await sound(), 'suspended');
  let touched = false;
  const firstTouchStarts = async () => {
    if (touched) return;
    touched = true;
    await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', null,
      { timeout: 5000 }).catch(() => {});
    assert.equal(await sound(), 'running', 'the first touch starts the sound');
  };

  // The upgrade screen leads to a run.
  assert.equal(fresh.scene, 'Update', 'the game opens on the upgrade screen');
  assert.ok(await press('PlayGame', { touch: true }), 'the upgrade screen shows the Play button');
  await firstTouchStarts();
  await until('the run', (s) => s.scene === 'Game');
  await play(0.3);
  await shot('run-start');

  // Let the camera's intro settle, then fire the three bullets with a finger.
  await play(1.0);
  const savesBefore = (await state()).saves;
  const startWork = await page.evaluate(() => window.kickbackTiming.workMs.length);
  const { width, height } = page.viewportSize();
  for (let i = 1; i <= 3; i++) {
    await page.touchscreen.tap(width * 0.5, height * 0.55);
    if (i === 1) await firstTouchStarts();
    await play(0.7);
    await shot(`tap-${i}`);
  }

  // The run ends by itself once the gun has no bullets and slows down; the end saves.
  const ended = await until('the end of the run', (s) => s.saves > savesBefore, 60000);
  const runTiming = await page.evaluate((from) => ({
    workMs: window.kickbackTiming.workMs.slice(from),
    frameMs: window.kickbackTiming.frameMs.slice(from),
  }), startWork);
  timing.run = { workMs: summary(runTiming.workMs), frameMs: summary(runTiming.frameMs) };
  assert.ok(Math.abs(ended.best - Math.max(fresh.best, ended.score)) < 1e-3,
    'the best distance is the run\'s');

  // The results panel comes 0.25 s after the end and counts the metres into coins.
  await page.waitForFunction(() => Module.locate('Collect'), null, { timeout: 5000 });
  await play(1.8);  // the count runs to its end
  await shot('results');
  const before = await state();
  assert.ok(await press('Collect'), 'the results panel offers to collect');
  const kept = await until('the coins paid', (s) => s.saves > before.saves);
  // One coin per metre, the metres rounded to the nearest whole number.
  assert.equal(kept.coins, before.coins + Math.round(before.score), 'the run is paid in coins');
  await until('the upgrade screen', (s) => s.scene === 'Update');
  await play(0.5);
  await shot('collected');

  // The save reaches the browser's storage in the background (asked for in the frame that
  // saved); reload only once every write asked for is done.
  await page.waitForFunction(() => Module.kbStorage && !Module.kbStorage.busy &&
    Module.kbStorage.failed === 0, null, { timeout: 10000 });
  await page.reload();
  timing.reloadToFirstFrameMs = Math.round(await firstFrame());
  await play(0.3);
  const back = await state();
  await shot('reloaded');
  assert.equal(back.storage, true, 'the persistent storage was read');
  assert.equal(back.coins, kept.coins, 'the coins are kept');
  assert.ok(Math.abs(back.best - kept.best) < 1e-3, 'the best distance is kept');
  assert.deepEqual(errors, [], 'the page ran without errors');
  assert.deepEqual(outside, [], 'the page asked for nothing beyond its own site');
});

test('the sound comes back on a touch after the browser stopped it', async () => {
  await page.evaluate(() => Module.SDL2.audioContext.suspend());
  assert.equal(await sound(), 'suspended');
  await page.touchscreen.tap(10, 10);
  await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', null,
    { timeout: 5000 });
});

test('the sound pauses while the page is hidden', async () => {
  assert.ok(await page.evaluate(() => !!(Module.SDL2.audio && Module.SDL2.audio.scriptProcessorNode)),
    'the mixer plays into the page\'s audio context');
  await page.touchscreen.tap(10, 10);
  await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', null,
    { timeout: 5000 });
  const hide = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await hide(true);
  await page.waitForFunction(() => Module.SDL2.audioContext.state === 'suspended', null,
    { timeout: 5000 });
  await hide(false);
  await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', null,
    { timeout: 5000 });
});

test('more games opens the web link', async (t) => {
  await until('the upgrade screen', (s) => s.scene === 'Update');
  await play(0.6);  // past the scene's covering transition
  const button = await locate('MoreGames');
  assert.ok(button, 'the upgrade screen shows the more-games button');
  if (!button.enabled) {
    t.skip('built without a link host (scripts/test-web builds with KICKBACK_MORE_GAMES_HOST)');
    return;
  }
  const popup = context.waitForEvent('page', { timeout: 10000 });
  assert.ok(await press('MoreGames'));
  await popup;
  await until('the link', () => outside.length > 0, 10000);
  const link = new URL(outside.shift());
  assert.equal(link.protocol, 'https:');
  assert.equal(link.pathname, '/accion');
  for (const p of context.pages()) if (p !== page) await p.close();
});

test('a second tab waits until the first one closes, then finds its save', async () => {
  const first = page;
  const held = await state();
  const second = await context.newPage();
  second.on('pageerror', (e) => errors.push(`second tab: ${e.message}`));
  await second.goto(url);
  // The program has started and asked for the data folder, but the first tab holds it.
  await second.waitForFunction(() => window.Module && Module.calledRun, null, { timeout: 30000 });
  await second.waitForTimeout(500);
  assert.equal(await second.evaluate(() => window.kickbackTiming.firstFrameMs), null,
    'the second tab does not start while the first one is open');
  await first.close();
  page = second;
  await firstFrame();
  const taken = await state();
  assert.deepEqual([taken.coins, taken.best], [held.coins, held.best],
    'the second tab reads what the first one saved');
});

test('the canvas fills the window at any aspect ratio', async () => {
  for (const [name, size] of [['portrait', { width: 540, height: 960 }],
    ['ultrawide', { width: 1680, height: 720 }], ['square', { width: 800, height: 800 }]]) {
    await page.setViewportSize(size);
    await play(0.3);
    const fit = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height, pixelsWide: c.width,
        pixelsHigh: c.height, windowWide: innerWidth, windowHigh: innerHeight };
    });
    assert.deepEqual([fit.left, fit.top, fit.width, fit.height],
      [0, 0, fit.windowWide, fit.windowHigh], `${name}: the canvas covers the window`);
    assert.deepEqual([fit.pixelsWide, fit.pixelsHigh], [size.width, size.height],
      `${name}: the canvas draws at the window's own resolution`);
    assert.ok(await shot(name) > 50, `${name}: a frame is drawn`);
  }
});
