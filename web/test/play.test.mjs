// Plays the browser build in headless Chromium as a player would: load the page, start a run,
// tap three times, collect the coins, reload, and find them kept; install it and start it with
// the server gone; press buttons with a finger at phone and tablet shapes, sharp at 3x; and meet
// what goes wrong (no storage, a failed write, a failed download, a second tab). Every step
// leaves a screenshot in the output folder, and the page's own timing is written beside them.
//
//   KICKBACK_SITE      the built site (default build/web/site)
//   KICKBACK_WEB_OUT   where screenshots and timing go (default build/web/test-output)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { decodePng, distinctColours } from './png.mjs';
import { launchOptions, serve, stop } from './site.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const site = path.resolve(process.env.KICKBACK_SITE || path.join(root, 'build/web/site'));
const out = path.resolve(process.env.KICKBACK_WEB_OUT || path.join(root, 'build/web/test-output'));
// The daily board the site was built for (scripts/test-web builds it for one on loopback), and
// the desktop build's board program. The board's test serves it on a free port of its own and
// the browser's requests for the built address are sent there, so that test runs side by side
// on one machine never meet each other's board (boardAt: where it listens, once started).
const boardUrl = process.env.KICKBACK_BOARD_URL || '';
let boardAt = '';
const boardProgram = path.join(root, 'build/release/kickback-board');
const boardLoad = path.join(root, 'build/release/kickback-board-load');

// What the server sends in place of a site file (path -> body): a next version, for the update.
const overrides = new Map();

function summary(values) {
  const v = [...values].sort((a, b) => a - b);
  if (v.length === 0) return null;
  const at = (q) => v[Math.min(v.length - 1, Math.floor(q * v.length))];
  const mean = v.reduce((s, x) => s + x, 0) / v.length;
  const r = (x) => Math.round(x * 100) / 100;
  return { frames: v.length, mean: r(mean), median: r(at(0.5)), p95: r(at(0.95)), max: r(v[v.length - 1]) };
}

let server, browser, context, page, url, port, profile;
const steps = [];
const errors = [];
const outside = [];
const timing = {};

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'index.html')), `no site at ${site}: run scripts/build-web`);
  fs.rmSync(out, { recursive: true, force: true });
  fs.mkdirSync(out, { recursive: true });
  server = await serve(site, 0, overrides);
  port = server.address().port;
  url = `http://127.0.0.1:${port}/`;
  const launch = launchOptions();
  // The player's own browser: a profile on disk (a fresh one), as only such a profile can
  // install a site. The other cases each get a throwaway profile of a second browser.
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kickback-profile-'));
  context = await chromium.launchPersistentContext(profile, { ...launch, hasTouch: true,
    viewport: { width: 1280, height: 720 } });
  await keepToSite(context);
  page = await watchedPage(context);
  browser = await chromium.launch(launch);
});

// A browser profile of its own (storage, offline copy), touch on. The page may reach our server
// and our board only: anything else (a link the game opens) is recorded and stopped here, before
// it leaves the machine. Until the board's test starts a board, nobody answers at its address.
async function keepToSite(c) {
  const atBoard = (u) => boardUrl && u.href.startsWith(boardUrl + '/');
  await c.route((u) => !u.href.startsWith(url) && !atBoard(u), (route) => {
    outside.push(route.request().url());
    return route.abort('blockedbyclient');
  });
  await c.route(atBoard, (route) => boardAt
    ? route.continue({ url: boardAt + route.request().url().slice(boardUrl.length) })
    : route.abort('connectionrefused'));
}

async function newContext(options) {
  const c = await browser.newContext({ hasTouch: true, ...options });
  await keepToSite(c);
  return c;
}

async function watchedPage(c, name = 'page') {
  const p = await c.newPage();
  p.on('pageerror', (e) => errors.push(`${name}: page error: ${e.message}`));
  p.on('console', (m) => {
    if (m.type() === 'error') errors.push(`${name}: console error: ${m.text()}`);
  });
  return p;
}

after(async () => {
  fs.writeFileSync(path.join(out, 'timing.json'), JSON.stringify(timing, null, 2) + '\n');
  console.log(`timing: ${JSON.stringify(timing)}`);
  fs.writeFileSync(path.join(out, 'steps.txt'), [...steps, ...errors].join('\n') + '\n');
  await context?.close();
  await browser?.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
  server?.close();
});

const state = (p = page) => p.evaluate(() => Module.state());
const sound = () => page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ?
  Module.SDL2.audioContext.state : 'none'));
const locate = (what, p = page) => p.evaluate((w) => Module.locate(w), what);
const pageState = (p = page) => p.evaluate(() => window.kickbackPage);

// Waits until `check(state)` holds, polling the game.
async function until(what, check, timeoutMs = 30000, p = page) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    last = await state(p).catch(() => null);
    if (last && check(last)) return last;
    await p.waitForTimeout(50);
  }
  throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(last)}`);
}

// Waits until the page's own record (window.kickbackPage) satisfies `check`.
async function untilPage(what, check, p = page, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    last = await pageState(p).catch(() => null);
    if (last && check(last)) return last;
    await p.waitForTimeout(50);
  }
  throw new Error(`timed out waiting for ${what}; page ${JSON.stringify(last)}`);
}

// Waits until the game has run `seconds` more of its own time.
async function play(seconds, p = page) {
  const from = (await state(p)).time;
  await until(`${seconds} s of play`, (s) => s.time >= from + seconds, 30000, p);
}

// Waits for `n` of the browser's animation frames, whether or not the game takes them.
const animationFrames = (n, p = page) => p.evaluate((count) => new Promise((resolve) => {
  let left = count;
  const next = () => (--left <= 0 ? resolve() : requestAnimationFrame(next));
  requestAnimationFrame(next);
}), n);

async function shot(name, p = page) {
  const file = path.join(out, `${String(steps.length + 1).padStart(2, '0')}-${name}.png`);
  const png = await p.screenshot({ path: file });
  const colours = distinctColours(decodePng(png));
  steps.push(`${path.basename(file)}: ${colours} colours; ${JSON.stringify(await state(p).catch(() => null))}`);
  return colours;
}

async function firstFrame(p = page) {
  await p.waitForFunction(() => window.kickbackTiming && window.kickbackTiming.firstFrameMs !== null,
    null, { timeout: 60000 });
  return p.evaluate(() => window.kickbackTiming.firstFrameMs);
}

// Presses a button with the mouse, or with a finger; returns false when it is not on screen or
// disabled.
async function press(what, { touch = false, p = page } = {}) {
  const at = await locate(what, p);
  if (!at || !at.enabled) return false;
  if (touch) await p.touchscreen.tap(at.x, at.y);
  else await p.mouse.click(at.x, at.y);
  return true;
}

// Waits until a button is shown (`shown`) or gone.
async function untilButton(what, shown, p = page) {
  await p.waitForFunction(([w, s]) => !!Module.locate(w) === s, [what, shown], { timeout: 10000 });
}

// Whether an element of the page is shown.
const visible = (id, p = page) => p.evaluate((i) => {
  const e = document.getElementById(i);
  return !!e && getComputedStyle(e).display !== 'none';
}, id);

test('a run played in the browser keeps its coins across a reload', async () => {
  await page.goto(url);
  timing.loadToFirstFrameMs = Math.round(await firstFrame());
  await play(0.2);
  assert.ok(await shot('first-frame') > 50, 'the first frame is drawn');
  const loaded = await pageState();
  assert.equal(loaded.phase, 'running');
  assert.ok(loaded.total > 0 && loaded.loaded === loaded.total,
    `the progress bar counted every byte of the wasm and the data (${loaded.loaded} of ${loaded.total})`);
  assert.equal(await visible('loading'), false, 'the loading screen is gone');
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
  assert.equal((await pageState()).fullscreenAsked, false);
  assert.ok(await press('PlayGame', { touch: true }), 'the upgrade screen shows the Play button');
  await firstTouchStarts();
  assert.equal((await pageState()).fullscreenAsked, true, 'the first touch asks for full screen');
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
  await until('the end of the run', (s) => s.saves > savesBefore, 60000);
  const runTiming = await page.evaluate((from) => ({
    workMs: window.kickbackTiming.workMs.slice(from),
    frameMs: window.kickbackTiming.frameMs.slice(from),
  }), startWork);
  timing.run = { workMs: summary(runTiming.workMs), frameMs: summary(runTiming.frameMs) };

  // The results panel comes 0.25 s after the end and counts the metres into coins. By then
  // the run's end is settled (a save seen above may be one the run made on its way).
  await page.waitForFunction(() => Module.locate('Collect'), null, { timeout: 5000 });
  const ended = await state();
  assert.ok(Math.abs(ended.best - Math.max(fresh.best, ended.score)) < 1e-3,
    'the best distance is the run\'s');
  await play(2.2);  // the count runs to its end (1.85 s): only then does the panel take a press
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
  await untilPage('the answer to the persistent storage request', (p) => p.persisted !== null);
});

test('it can be installed, and with the server gone a reload starts the game with its coins',
  async () => {
    // The offline copy is made once the game runs; the worker then takes the page over.
    await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller,
      null, { timeout: 20000 });
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, [], 'Chromium finds nothing against installing it');
    const manifest = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, [], 'the manifest reads without errors');
    await cdp.detach();
    const cached = await page.evaluate(async () => {
      const names = await caches.keys();
      return Promise.all(names.map(async (n) => [n, (await (await caches.open(n)).keys()).length]));
    });
    assert.equal(cached.length, 1, `one version is cached (${JSON.stringify(cached)})`);

    const before = await state();
    await stop(server);
    try {
      await page.reload();
      await firstFrame();
      await play(0.3);
      const back = await state();
      await shot('offline');
      assert.equal(back.scene, 'Update');
      assert.equal(back.coins, before.coins, 'the coins are there offline');
    } finally {
      server = await serve(site, port, overrides);
    }
  });

test('an update replaces the whole offline copy at once', async () => {
  // The next version of the site, as far as the worker can tell: its version changes.
  const worker = fs.readFileSync(path.join(site, 'sw.js'), 'utf8');
  const current = worker.match(/const VERSION = "([0-9a-f]+)"/)[1];
  const files = JSON.parse(worker.match(/const FILES = (\[.*\]);/)[1]);
  overrides.set('/sw.js', worker.replace(`"${current}"`, '"next"'));
  try {
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    // The new set is cached whole before the old one goes: at no moment a mix.
    const cached = () => page.evaluate(async () => {
      const names = await caches.keys();
      return { names, entries: names.length === 1 ?
        (await (await caches.open(names[0])).keys()).length : null };
    });
    // Until the new set is whole, the old one stays, alone or beside the filling new one.
    const takeOver = async (from, to) => {
      const end = Date.now() + 20000;
      let seen = await cached();
      while (Date.now() < end && seen.names.join() !== `kickback-${to}`) {
        assert.ok(seen.names.includes(`kickback-${from}`), `the old set stays: ${seen.names}`);
        await page.waitForTimeout(20);
        seen = await cached();
      }
      assert.deepEqual(seen.names, [`kickback-${to}`], `version ${to} took over`);
      assert.equal(seen.entries, files.length, 'every file of the new version is cached');
    };
    const update = () => page.evaluate(() =>
      navigator.serviceWorker.getRegistration().then((r) => r.update()));
    await update();
    await takeOver(current, 'next');
    await page.reload();
    await firstFrame();
    assert.equal((await state()).scene, 'Update');
    // And back: the site as built is the next update.
    overrides.clear();
    await update();
    await takeOver('next', current);
  } finally {
    overrides.clear();
  }
});

test('a new version is announced on the menu, never in a run, and a tap restarts into it',
  async () => {
    const c = await newContext({ viewport: { width: 844, height: 390 }, isMobile: true,
      deviceScaleFactor: 2 });
    const p = await watchedPage(c, 'update');
    try {
      // Version A, as built, offline-ready.
      await p.goto(url);
      await firstFrame(p);
      await p.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller,
        null, { timeout: 20000 });
      const a = await p.evaluate(() => kickbackFiles.site);
      assert.match(a, /^[0-9a-f]{12}$/, 'the page knows its version');
      await play(0.6, p);
      assert.equal((await pageState(p)).updateReady, null, 'its own worker is no update');
      // Version B: the same game; the worker's version and the page's are another.
      const b = a === 'b'.repeat(12) ? 'c'.repeat(12) : 'b'.repeat(12);
      const worker = fs.readFileSync(path.join(site, 'sw.js'), 'utf8');
      const html = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
      assert.ok(worker.includes(`"${a}"`) && html.includes(`"site": "${a}"`));
      overrides.set('/sw.js', worker.replace(`"${a}"`, `"${b}"`));
      overrides.set('/', html.replace(`"site": "${a}"`, `"site": "${b}"`));

      // Served while a run is on: the run is left alone.
      await play(0.6, p);
      assert.ok(await press('PlayGame', { touch: true, p }));
      await until('the run', (s) => s.scene === 'Game', 30000, p);
      await play(1.0, p);
      await p.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
      await untilPage('version B ready', (s) => s.updateReady === b, p);
      await play(0.5, p);
      assert.equal(await locate('BtnNewVersion', p), null, 'no note during a run');
      await shot('update-ready-in-run', p);

      // Back on the menu, the note; a tap restarts into B.
      assert.ok(await press('Pause', { touch: true, p }));
      await untilButton('BtnEndRun', true, p);
      assert.ok(await press('BtnEndRun', { touch: true, p }));
      await p.waitForFunction(() => Module.locate('Collect'), null, { timeout: 10000 });
      await play(2.2, p);
      assert.ok(await press('Collect', { touch: true, p }));
      await until('the menu', (s) => s.scene === 'Update', 30000, p);
      await untilButton('BtnNewVersion', true, p);
      await play(0.6, p);  // past the scene's opening cover
      await shot('update-note', p);
      const restarted = p.waitForEvent('load', { timeout: 20000 });
      assert.ok(await press('BtnNewVersion', { touch: true, p }));
      await restarted;
      await firstFrame(p);
      assert.equal(await p.evaluate(() => kickbackFiles.site), b, 'the page runs version B');
      assert.ok(await p.evaluate(() => !!navigator.serviceWorker.controller), 'from its offline copy');
      await play(1.0, p);
      assert.equal((await state(p)).scene, 'Update');
      assert.equal((await pageState(p)).updateReady, null, 'nothing newer than B');
      assert.equal(await locate('BtnNewVersion', p), null);
    } finally {
      overrides.clear();
      await c.close();
    }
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
  const hide = (hidden, p = page) => p.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await hide(true);
  await page.waitForFunction(() => Module.SDL2.audioContext.state === 'suspended', null,
    { timeout: 5000 });
  // A touch on a hidden page (it cannot happen on a phone, but a browser may send one) does not
  // bring the sound back; the game stands still however many frames the browser draws.
  await page.touchscreen.tap(10, 10);
  const still = await state();
  await animationFrames(20);
  assert.equal(await sound(), 'suspended', 'no sound while hidden');
  assert.equal((await state()).time, still.time, 'the game does not step while hidden');
  await hide(false);
  await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', null,
    { timeout: 5000 });
  await play(0.2);
  const back = await state();
  assert.equal(back.scene, still.scene, 'it goes on where it was');
  assert.ok(back.time < still.time + 1, 'the time away is not played');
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
  await untilPage('the second tab to wait', (p) => p.phase === 'waiting', second);
  assert.equal(await visible('tab', second), true);
  assert.match(await second.evaluate(() => document.getElementById('tab').innerText),
    /Kickback is already open in another tab/);
  assert.equal(await visible('loading', second), false);
  await shot('second-tab', second);
  assert.equal(await second.evaluate(() => window.kickbackTiming.firstFrameMs), null,
    'the second tab does not start while the first one is open');
  await first.close();
  page = second;
  await firstFrame();
  const taken = await state();
  assert.deepEqual([taken.coins, taken.best], [held.coins, held.best],
    'the second tab reads what the first one saved');
  assert.equal(await visible('tab'), false, 'the message goes when the game starts');

  // A browser may let a page play sound before any gesture (this tab has had none): hidden,
  // it is silent all the same.
  await page.evaluate(() => Module.SDL2.audioContext.resume());
  assert.equal(await sound(), 'running');
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await page.waitForFunction(() => Module.SDL2.audioContext.state === 'suspended', null,
    { timeout: 5000 });
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => false });
    document.dispatchEvent(new Event('visibilitychange'));
  });
});

test('a failed write is told once and made good by the next save', async () => {
  const storage = () => page.evaluate(() => ({ ...Module.kbStorage }));
  const failing = (on) => page.evaluate((o) => {
    // The browser's database refuses every write, as when the quota is full.
    if (o) {
      window.keptPut = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function () {
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      };
    } else {
      IDBObjectStore.prototype.put = window.keptPut;
    }
  }, on);
  const settle = () => page.waitForFunction(() => !Module.kbStorage.busy, null, { timeout: 10000 });
  await play(0.6);  // past the scene's covering transition
  assert.ok(await press('BtnSettings', { touch: true }));
  await untilButton('BtnClose', true);
  const first = await storage();
  await failing(true);
  for (const name of ['MUSICOff', 'MUSICOn', 'MUSICOff']) {
    assert.ok(await press(name, { touch: true }), name);
    await until(`the save of ${name}`, (s) => s.music === (name === 'MUSICOn'));
    await settle();
  }
  const failed = await storage();
  assert.equal(failed.failed, first.failed + 3, 'every write failed');
  const notes = (await pageState()).notes.filter((n) => /could not be saved/.test(n));
  assert.equal(notes.length, 1, 'the player is told once');
  assert.equal(await visible('note'), true);
  await shot('save-failed');
  // The banner takes no press: the game under it still does.
  await failing(false);
  assert.ok(await press('MUSICOn', { touch: true }));
  await until('the music on', (s) => s.music === true);
  assert.ok(await press('MUSICOff', { touch: true }));
  await until('the music off', (s) => s.music === false);
  await settle();
  assert.ok((await storage()).writes > failed.writes, 'the next save got through');
  assert.ok(await press('BtnClose', { touch: true }));
  await page.reload();
  await firstFrame();
  assert.equal((await state()).music, false, 'the reload finds the last save');
});

// Whatever is in the data folder and not stored as it is (missing, or at another time), by path.
const unstored = (p) => p.evaluate(() => new Promise((resolve, reject) => {
  const local = {};
  const walk = (dir) => FS.readdir(dir).filter((n) => n !== '.' && n !== '..').forEach((n) => {
    const st = FS.stat(`${dir}/${n}`);
    local[`${dir}/${n}`] = st.mtime.getTime();
    if (FS.isDir(st.mode)) walk(`${dir}/${n}`);
  });
  walk('/kickback');
  const open = indexedDB.open('/kickback');
  // No database at all (cleared): nothing is stored, and none is made here.
  open.onupgradeneeded = () => open.transaction.abort();
  open.onerror = () => (open.error.name === 'AbortError' ? resolve(Object.keys(local)) :
    reject(open.error));
  open.onsuccess = () => {
    const stored = {};
    const tx = open.result.transaction(['FILE_DATA'], 'readonly');
    tx.objectStore('FILE_DATA').openCursor().onsuccess = (e) => {
      const cursor = e.target.result;
      if (!cursor) return;
      stored[cursor.key] = cursor.value.timestamp.getTime();
      cursor.continue();
    };
    tx.oncomplete = () => {
      open.result.close();
      resolve(Object.keys(local).filter((k) => stored[k] !== local[k]));
    };
  };
}));

// A player whose origin's storage is full: the quota forced to 1 byte over CDP, as Chromium lets
// a test do, before the page's first write (Chromium then keeps its answer for a while, so each
// case needs a fresh browser context). IndexedDB aborts the write as it commits
// (QuotaExceededError), after every request in it succeeded. Returns the page on the upgrade
// screen with the settings panel open, and `room()` to lift the limit.
async function fullStorage(t, name) {
  const c = await newContext({ viewport: { width: 844, height: 390 } });
  t.after(() => c.close());
  const p = await watchedPage(c, name);
  const cdp = await c.newCDPSession(p);
  const origin = new URL(url).origin;
  await p.goto(url);
  await firstFrame(p);
  await play(0.6, p);
  assert.ok(await press('BtnSettings', { touch: true, p }));
  await untilButton('BtnClose', true, p);
  assert.equal(await p.evaluate(() => Module.kbStorage.writes), 0, 'nothing written yet');
  await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
  // A change, and a file beside the save that no later save touches: the failed write holds
  // both, and whichever write comes next must store both.
  assert.ok(await press('MUSICOff', { touch: true, p }));
  await until('the music off', (s) => s.music === false, 30000, p);
  await p.evaluate(() => FS.writeFile('/kickback/beside.bin', new Uint8Array([1, 2, 3])));
  await p.waitForFunction(() => Module.kbStorage.failed > 0 && !Module.kbStorage.busy, null,
    { timeout: 30000 });
  const full = await p.evaluate(() => ({ ...Module.kbStorage, db: undefined }));
  assert.equal(full.pending, true, 'the save is known to be unstored');
  assert.match(full.lastError, /QuotaExceeded/, 'the browser aborted the write for the quota');
  const notes = (await pageState(p)).notes.filter((n) => /could not be saved/.test(n));
  assert.equal(notes.length, 1, 'the player is told');
  assert.equal(await visible('note', p), true);
  return { p, room: () => cdp.send('Storage.overrideQuotaForOrigin', { origin }) };
}

// Reloads and checks what the game and the folder read back.
async function reloadFinds(p, music, sound) {
  await p.reload();
  await firstFrame(p);
  const back = await state(p);
  assert.deepEqual([back.storage, back.music, back.sound], [true, music, sound],
    'the reload keeps every change');
  assert.equal(await p.evaluate(() => FS.readFile('/kickback/beside.bin').join()), '1,2,3',
    'and the file the failed write held');
}

test('a full storage is told, and the next save stores everything once there is room',
  async (t) => {
    const { p, room } = await fullStorage(t, 'full storage');
    await shot('storage-full', p);
    await room();
    assert.ok(await press('SoundOff', { touch: true, p }));
    await until('the sound off', (s) => s.sound === false, 30000, p);
    await p.waitForFunction(() => !Module.kbStorage.pending && !Module.kbStorage.busy, null,
      { timeout: 30000 });
    assert.deepEqual(await unstored(p), [], 'everything the failed write held is stored');
    assert.equal((await pageState(p)).notes.filter((n) => /could not be saved/.test(n)).length, 1,
      'told once');
    await reloadFinds(p, false, false);
  });

test('a full storage saves by itself once there is room, with no save after it', async (t) => {
  const { p, room } = await fullStorage(t, 'full storage, no save after');
  await room();
  // The retry comes 5 s after the failure.
  await p.waitForFunction(() => !Module.kbStorage.pending && !Module.kbStorage.busy, null,
    { timeout: 30000 });
  assert.deepEqual(await unstored(p), [], 'the retry stored it');
  await reloadFinds(p, false, true);
});

test('storage cleared under the page gets everything back at the next save', async (t) => {
  // As when the browser evicts the origin's data: it closes the page's database connection.
  const c = await newContext({ viewport: { width: 844, height: 390 } });
  t.after(() => c.close());
  const p = await watchedPage(c, 'evicted');
  const cdp = await c.newCDPSession(p);
  await p.goto(url);
  await firstFrame(p);
  await play(0.6, p);
  assert.ok(await press('BtnSettings', { touch: true, p }));
  await untilButton('BtnClose', true, p);
  assert.ok(await press('MUSICOff', { touch: true, p }));
  await p.waitForFunction(() => Module.kbStorage.writes > 0 && !Module.kbStorage.busy, null,
    { timeout: 30000 });
  await cdp.send('Storage.clearDataForOrigin', { origin: new URL(url).origin,
    storageTypes: 'indexeddb' });
  assert.ok((await unstored(p)).length > 0, 'nothing is stored any more');
  assert.ok(await press('SoundOff', { touch: true, p }));
  await until('the sound off', (s) => s.sound === false, 30000, p);
  await p.waitForFunction(() => !Module.kbStorage.busy && !Module.kbStorage.pending, null,
    { timeout: 30000 });
  assert.deepEqual(await unstored(p), [], 'the next save stored the whole folder again');
  await p.reload();
  await firstFrame(p);
  const back = await state(p);
  assert.deepEqual([back.storage, back.music, back.sound], [true, false, false]);
});

test('a finger presses the buttons at phone and tablet shapes', async () => {
  const start = await state();
  let cardSeen = false;
  for (const [name, size] of [['phone-portrait', { width: 390, height: 844 }],
    ['portrait', { width: 540, height: 960 }], ['tablet-portrait', { width: 820, height: 1180 }],
    ['phone-landscape', { width: 844, height: 390 }]]) {
    await page.setViewportSize(size);
    await play(0.3);
    const portrait = size.height > size.width;
    if (portrait && !cardSeen) {
      // Portrait letterboxes the game; the card asks to turn the phone, and a tap plays on.
      assert.equal(await visible('turn'), true, `${name}: the card asks to turn the phone`);
      await shot(`${name}-turn-card`);
      await page.touchscreen.tap(size.width / 2, size.height / 2);
      cardSeen = true;
    }
    assert.equal(await visible('turn'), false, `${name}: no card over the game`);
    assert.ok(await press('BtnSettings', { touch: true }), `${name}: the settings button is shown`);
    await untilButton('BtnClose', true);
    await shot(`${name}-settings`);
    assert.ok(await press('BtnClose', { touch: true }), `${name}: the close button is shown`);
    await untilButton('BtnClose', false);
  }
  const end = await state();
  assert.deepEqual([end.scene, end.coins, end.best], [start.scene, start.coins, start.best],
    'turning loses nothing');
});

test('the pause button and the browser\'s Back pause a run, and Back on the panel resumes', async () => {
  const c = await newContext({ viewport: { width: 844, height: 390 }, isMobile: true });
  const p = await watchedPage(c, 'pause');
  await p.goto(url);
  await firstFrame(p);
  await play(0.6, p);
  assert.ok(await press('PlayGame', { touch: true, p }), 'the upgrade screen shows Play');
  await until('the run', (s) => s.scene === 'Game', 30000, p);
  await play(1.0, p);
  const here = p.url();
  await p.goBack();
  await untilButton('Resume', true, p);
  assert.equal(p.url(), here, 'Back during a run stays on the page');
  const paused = (await state(p)).time;
  await p.waitForTimeout(300);
  assert.equal((await state(p)).time, paused, 'the run stands still under the panel');
  await shot('pause-by-back', p);
  await p.goBack();
  await untilButton('Resume', false, p);
  await p.waitForTimeout(300);
  assert.ok((await state(p)).time > paused, 'Back on the panel resumes the run');
  assert.equal(p.url(), here);
  // The HUD's pause button, with a finger.
  assert.ok(await press('Pause', { touch: true, p }), 'the run shows its pause button');
  await untilButton('Resume', true, p);
  await shot('pause-by-button', p);
  await c.close();
});

// A phone held sideways keeps bands at its edges: a notch on one side, rounded corners on the
// other, the home bar at the bottom (47, 0, 47, 21 CSS pixels). The game reads them from
// env(safe-area-inset-*) and lays every button and text out clear of them, on every screen a
// player meets; every touch area is 44 pixels at least either way and every text 12 tall.
test('on a notched phone no button or text lies in the notch\'s bands, and each is a thumb\'s', async () => {
  const bands = [47, 0, 47, 21];
  const [w, h] = [844, 390];
  const c = await newContext({ viewport: { width: w, height: h }, deviceScaleFactor: 3,
    isMobile: true });
  const p = await watchedPage(c, 'notch');
  // Headless Chromium has no notch: ?insets= gives the page one.
  await p.goto(`${url}?insets=${bands.join(',')}`);
  await firstFrame(p);
  await play(1.0, p);
  const screens = [];
  const check = async (what) => {
    // The screen has settled: its panel has slid in (by the clock: under the pause panel the
    // run's time stands still) when two surveys a fifth of a second apart place every button
    // alike. A loaded machine draws fewer frames a second, so this waits for the screen, not
    // for a time.
    let s = null;
    for (const end = Date.now() + 30000; ;) {
      await p.waitForTimeout(s ? 200 : 700);
      const before = s;
      s = await p.evaluate(() => Module.survey());
      const placed = (v) => JSON.stringify(v.buttons);
      if (before && s.buttons.length > 0 && s.texts.length > 0 && placed(s) === placed(before)) {
        break;
      }
      if (Date.now() > end) break;  // the checks below say what is wrong
    }
    assert.deepEqual(s.bands, bands, `${what}: the game has the page's bands`);
    assert.deepEqual(s.faults, [], `${what}: ${s.faults.join('; ')}`);
    // And held here on the page's own terms: every rectangle shown clear of each band.
    const items = [...s.buttons.map((b) => [b.name, b.picture]),
      ...s.buttons.map((b) => [`${b.name}'s touch area`, b.touch]),
      ...s.texts.map((t) => [t.name, t.box])];
    for (const [name, [l, t, r, b]] of items) {
      if (r <= 0 || l >= w || b <= 0 || t >= h) continue;  // slid out of the window
      assert.ok(l >= bands[0] - 0.5 && t >= bands[1] - 0.5 && r <= w - bands[2] + 0.5 &&
        b <= h - bands[3] + 0.5, `${what}: ${name} [${l}, ${t}, ${r}, ${b}] lies in a band`);
    }
    assert.ok(s.buttons.length > 0 && s.texts.length > 0, `${what}: the screen was surveyed`);
    screens.push(`${what}: ${s.buttons.length} buttons, ${s.texts.length} texts`);
    await shot(`notch-${what}`, p);
  };
  const tap = async (what) => assert.ok(await press(what, { touch: true, p }), `${what} is shown`);
  await check('menu');
  await tap('BtnSettings');
  await untilButton('BtnClose', true, p);
  await check('settings');
  await tap('BtnClose');
  await untilButton('BtnClose', false, p);
  await tap('ShopButton');
  await until('the armory', (st) => st.scene === 'Shop', 30000, p);
  await check('armory');
  await tap('Ampliar');
  await untilButton('ShowArmas', true, p);
  await check('info');
  await tap('ShowArmas');
  await tap('BackButton');
  await until('the menu', (st) => st.scene === 'Update', 30000, p);
  await play(0.6, p);
  await tap('PlayGame');
  await until('the run', (st) => st.scene === 'Game', 30000, p);
  await play(1.5, p);
  await check('run');
  await tap('Pause');
  await untilButton('Resume', true, p);
  await check('pause');
  await tap('EndRun');
  await untilButton('Collect', true, p);
  await play(2.0, p);  // the count is over
  await check('results');
  timing.notchedScreens = screens;

  // Without ?insets= the page reads env(safe-area-inset-*) off its padded element; here a
  // style stands in for the phone's, and a turn of the phone (a resize) hands the new ones on.
  const env = await watchedPage(c, 'notch-env');
  await env.addInitScript(() => {
    const style = document.createElement('style');
    style.id = 'phone';
    style.textContent = '#safe-area { padding: 0 30px 15px 40px !important; }';
    document.addEventListener('DOMContentLoaded', () => document.head.appendChild(style));
  });
  await p.close();
  await env.goto(url);
  await firstFrame(env);
  await play(0.5, env);
  const read = () => env.evaluate(() => Module.survey().bands);
  assert.deepEqual(await read(), [40, 0, 30, 15], 'the game starts with the page\'s bands');
  await env.evaluate(() => {
    document.getElementById('phone').textContent = '#safe-area { padding: 47px 0 21px 0 !important; }';
  });
  await env.setViewportSize({ width: h, height: w });
  await play(0.3, env);
  assert.deepEqual(await read(), [0, 47, 0, 21], 'a turn of the phone brings its new bands');
  await c.close();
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

test('on a 3x phone it draws at the screen\'s own pixels and plays on through turning', async () => {
  const phone = await newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 3,
    isMobile: true });
  const p = await watchedPage(phone, 'phone');
  try {
    await p.goto(url);
    await firstFrame(p);
    await play(0.6, p);
    const [width, height, scale, steps] = await p.evaluate(() => [
      document.getElementById('canvas').width, document.getElementById('canvas').height,
      window.kickbackPage.scale, window.kickbackPage.scaleChanges]);
    // The screen's own pixels, 3 per CSS pixel, unless this machine was too slow for them and
    // the game stepped down from there (a loaded test machine may be).
    if (steps.length === 0) assert.equal(scale, 3, 'the drawing buffer starts sharp');
    else assert.ok(steps[0].scale < 3, `stepped down from 3: ${JSON.stringify(steps)}`);
    assert.deepEqual([width, height], [844 * scale, 390 * scale], 'the buffer follows its scale');
    assert.ok(await shot('phone-3x', p) > 50);
    assert.ok(await press('PlayGame', { touch: true, p }), 'Play is pressed with a finger');
    await until('the run', (s) => s.scene === 'Game', 30000, p);
    await play(1.0, p);
    const running = await state(p);
    await p.setViewportSize({ width: 390, height: 844 });
    await play(0.3, p);
    await p.setViewportSize({ width: 844, height: 390 });
    await play(0.3, p);
    const after = await state(p);
    assert.equal(after.scene, 'Game', 'the run goes on after turning');
    assert.ok(after.time > running.time && after.score >= running.score);
  } finally {
    await phone.close();
  }
});

test('without storage or vibration it plays, says once that nothing is kept, and hides the switch',
  async () => {
    const bare = await newContext({ viewport: { width: 844, height: 390 } });
    await bare.addInitScript(() => {
      delete Navigator.prototype.vibrate;
      for (const o of [window, Window.prototype]) {
        try {
          Object.defineProperty(o, 'indexedDB', { configurable: true, value: undefined });
        } catch {
          // not where this browser keeps it
        }
      }
    });
    const p = await watchedPage(bare, 'no storage');
    try {
      await p.goto(url);
      await firstFrame(p);
      await play(0.6, p);
      assert.deepEqual(await p.evaluate(() => [typeof navigator.vibrate, typeof indexedDB]),
        ['undefined', 'undefined']);
      assert.equal((await state(p)).storage, false);
      const { notes } = await untilPage('the note', (st) => st.notes.length > 0, p);
      assert.equal(notes.length, 1);
      assert.match(notes[0], /progress lasts only until the page closes/);
      assert.equal(await visible('note', p), true);
      await shot('no-storage', p);
      assert.ok(await press('BtnSettings', { touch: true, p }));
      await untilButton('BtnClose', true, p);
      assert.ok(await locate('SoundOn', p), 'the sound switch is there');
      assert.equal(await locate('VibrationOn', p), null, 'no vibration switch without vibration');
      await shot('no-vibration', p);
      assert.ok(await press('BtnClose', { touch: true, p }));
      await untilButton('BtnClose', false, p);
      assert.ok(await press('PlayGame', { touch: true, p }));
      await until('the run', (s) => s.scene === 'Game', 30000, p);
    } finally {
      await bare.close();
    }
  });

test('a failed download says why and a retry starts the game', async () => {
  const c = await newContext({ viewport: { width: 844, height: 390 } });
  await c.route(/\.wasm$/, (route) => route.abort('connectionfailed'));
  const p = await c.newPage();
  try {
    await p.goto(url);
    const failed = await untilPage('the error screen', (s) => s.phase === 'error', p);
    assert.match(failed.error, /Could not download kickback\.[0-9a-f]+\.wasm/);
    assert.equal(await visible('error', p), true);
    assert.equal(await visible('loading', p), false);
    await shot('download-failed', p);
    await c.unroute(/\.wasm$/);
    await p.click('#retry');
    await firstFrame(p);
    assert.equal((await pageState(p)).phase, 'running');
  } finally {
    await c.close();
  }
});

// A loopback port nobody listens on at the moment of asking.
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port: free } = probe.address();
      probe.close(() => resolve(free));
    });
  });
}

// kickback-board on a scratch SQLite file, on a free loopback port (another one if something
// takes that port first); sets boardAt.
async function startBoard(t) {
  const db = fs.mkdtempSync(path.join(os.tmpdir(), 'kickback-web-board-'));
  for (let attempt = 0; attempt < 20; attempt++) {
    const at = `http://127.0.0.1:${await freePort()}`;
    const board = spawn(boardProgram, ['--db', path.join(db, 'board.db'), '--listen',
      new URL(at).host, '--workers', '2'], { stdio: 'ignore' });
    let exited = false;
    board.on('exit', () => { exited = true; });
    for (let i = 0; i < 40 && !exited; i++) {
      const up = await fetch(`${at}/v1/daily/2027-01-01/top`).then(() => true, () => false);
      if (up && !exited) {
        boardAt = at;
        t.after(() => {
          boardAt = '';
          board.kill('SIGTERM');
          fs.rmSync(db, { recursive: true, force: true });
        });
        return;
      }
      await new Promise((r) => setTimeout(r, 100));
    }
    board.kill('SIGKILL');
  }
  throw new Error('no board could be started on loopback');
}

test('a daily run goes to a board on loopback, and RACE #1 races the day\'s best', async (t) => {
  if (!boardUrl || !fs.existsSync(boardProgram) || !fs.existsSync(boardLoad)) {
    t.skip('no board: the site has no board address, or the desktop build has no kickback-board');
    return;
  }
  await startBoard(t);
  // The day's best so far: a desktop run, flown by the game's own bot with the day's loadout.
  const today = new Date().toISOString().slice(0, 10);
  const code = execFileSync(boardLoad, ['runs', '--date', today, '--sessions', '1', '--runs', '1'],
    { encoding: 'utf8' }).trim().split('\n')[0];
  const sent = await fetch(`${boardAt}/v1/daily/${today}/runs`, {
    method: 'POST', headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ install: 'ab'.repeat(16), name: 'Swift Otter 417', code }),
  });
  assert.equal(sent.status, 200, await sent.text());

  const c = await newContext({ viewport: { width: 844, height: 390 } });
  const p = await watchedPage(c, 'board page');
  try {
    await p.goto(url);
    await firstFrame(p);
    await until('the upgrade screen', (s) => s.scene === 'Update', 30000, p);
    await play(1.0, p);  // the scene's opening cover has lifted
    // DAILY opens the day's board, fetched from the board by the browser's fetch.
    assert.ok(await press('OpenDaily', { touch: true, p }));
    const shown = await until('the day\'s board', (s) => s.board.top === 1 && s.board.best === 'ready',
      30000, p);
    assert.equal(shown.board.you, 0, 'this browser has no run on the board yet');
    await play(0.5, p);
    await shot('daily-board', p);
    // RACE #1: the daily world against the board's best, named.
    assert.ok(await press('Race', { touch: true, p }));
    await until('the race', (s) => s.scene === 'Game' && s.board.ghost === 'Swift Otter 417', 30000,
      p);
    await play(1.0, p);
    await shot('race-one', p);
    const { width, height } = p.viewportSize();
    for (let i = 0; i < 3; i++) {
      await p.touchscreen.tap(width * 0.5, height * 0.55);
      await play(0.7, p);
    }
    // The run is sent when it ends, and the board, replaying it on the desktop's build of the
    // same steps, ranks it: a browser's run proves itself like any other.
    const answered = await until('the board\'s answer', (s) => s.board.line !== '' &&
      s.board.line !== 'queued', 90000, p);
    assert.match(answered.board.line, /^#\d+ of \d+ today$/);
    assert.equal(answered.board.queued, 0, 'answered, so not kept to send again');
    await play(2.5, p);
    await shot('board-line', p);
  } finally {
    await c.close();
  }
});
