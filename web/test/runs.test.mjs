// One run on every platform: seeded bot runs played in the browser build (a page opened as
// index.html#check-runs plays them headless) replay on the desktop build to the same frame count,
// metres and final pose, bit for bit, and the desktop's runs of the same seeds replay in the page.
// Both sides carry the record from run to run, as scripts/replay-figures does, so the later runs
// fly later guns. The same seed on both sides must also make the very same run: where the two
// part, the ghost tracks (a pose every 3 frames) say at which frame.
//
//   KICKBACK_SITE       the built site (default build/web/site)
//   KICKBACK_DESKTOP    the desktop game (default build/release/kickback)
//   KICKBACK_RUN_CHECKS how many seeds (default 4); KICKBACK_RUN_REPORT a file for the tally
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { launchOptions, serve } from './site.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const site = path.resolve(process.env.KICKBACK_SITE || path.join(root, 'build/web/site'));
const desktop = path.resolve(process.env.KICKBACK_DESKTOP || path.join(root, 'build/release/kickback'));
const seeds = Number(process.env.KICKBACK_RUN_CHECKS || 4);

let server, browser, work;

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'index.html')), `no site at ${site}: run scripts/build-web`);
  assert.ok(fs.existsSync(desktop),
    `no desktop game at ${desktop}: build it (cmake --build --preset release) or set KICKBACK_DESKTOP`);
  server = await serve(site);
  browser = await chromium.launch(launchOptions());
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'kickback-runs-'));
});

after(async () => {
  await browser?.close();
  server?.close();
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

// The fields of a replay file (docs/replays.md) up to the presses, and the ghost's track.
function readRun(bytes) {
  let at = 6;
  const text = () => { const n = bytes[at]; at += 1 + n; };
  const varint = () => {
    let v = 0, shift = 0, b;
    do { b = bytes[at++]; v += (b & 0x7f) * 2 ** shift; shift += 7; } while (b & 0x80);
    return v;
  };
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const f32 = () => { const v = view.getUint32(at, true); at += 4; return v; };
  text(); text();
  const flags = bytes[at++];
  at += 8 + 8 + 4 + 4 + 4 + 16 + 4 + 4;
  const run = { frames: varint(), metres: f32(), pose: [f32(), f32(), f32()], track: [] };
  const presses = varint();
  for (let i = 0; i < presses; i++) varint();
  const views = varint();
  for (let i = 0; i < views; i++) { varint(); at += 4; }
  const pauses = varint();
  for (let i = 0; i < pauses; i++) { varint(); varint(); }
  if (flags & 4) {
    run.every = varint();
    const n = varint();
    for (let i = 0; i < n; i++) run.track.push([f32(), f32(), f32()].join(','));
  }
  return run;
}

// The first frame at which two runs of one seed are not the same, or null.
function partsAt(a, b) {
  const n = Math.min(a.track.length, b.track.length);
  for (let i = 0; i < n; i++) if (a.track[i] !== b.track[i]) return i * a.every;
  if (a.frames !== b.frames || a.metres !== b.metres || a.pose.join() !== b.pose.join())
    return Math.min(a.frames, b.frames);
  return null;
}

test('runs recorded in the browser replay on the desktop, and the desktop\'s in the browser',
  { timeout: 60 * 60 * 1000 }, async () => {
    const p = await browser.newPage();
    const errors = [];
    p.on('pageerror', (e) => errors.push(e.message));
    await p.goto(`http://127.0.0.1:${server.address().port}/#check-runs`);
    await p.waitForFunction(() => window.Module && Module.calledRun, null, { timeout: 60000 });
    const record = path.join(work, 'desktop');
    const tally = { seeds, pageOnDesktop: 0, desktopInPage: 0, sameRun: 0, parted: [] };
    for (let seed = 1; seed <= seeds; seed++) {
      const web = await p.evaluate((s) =>
        JSON.parse(Module.ccall('kb_web_bot_run', 'string', ['number'], [s])), seed);
      assert.ok(!web.error, `seed ${seed}, the page's bot: ${web.error}`);
      const webBytes = Buffer.from(web.file, 'base64url');
      const webFile = path.join(work, `web-${seed}.kbrun`);
      fs.writeFileSync(webFile, webBytes);
      const replayed = spawnSync(desktop, ['--headless', '--replay', webFile], { encoding: 'utf8' });
      if (replayed.status === 0) tally.pageOnDesktop++;
      else tally.parted.push(`seed ${seed}: the page's run on the desktop: ${replayed.stderr.trim()}`);

      const played = spawnSync(desktop, ['--headless', '--data-dir', record, '--seed', String(seed),
        '--autoplay', '1'], { encoding: 'utf8' });
      assert.equal(played.status, 0, `seed ${seed}, the desktop's bot: ${played.stderr}`);
      const desktopBytes = fs.readFileSync(path.join(record, 'last.kbrun'));
      const back = await p.evaluate((b) => JSON.parse(Module.ccall('kb_web_replay', 'string',
        ['array', 'number'], [new Uint8Array(b), b.length])), [...desktopBytes]);
      assert.ok(!back.error, `seed ${seed}, the desktop's run in the page: ${back.error}`);
      if (back.matched) tally.desktopInPage++;
      else tally.parted.push(`seed ${seed}: the desktop's run in the page: ${JSON.stringify(back)}`);

      const at = partsAt(readRun(webBytes), readRun(desktopBytes));
      if (at === null) tally.sameRun++;
      else tally.parted.push(`seed ${seed}: the page and the desktop played apart from frame ${at}`);
      if (played.stdout.split('\n')[0] !== web.line)
        tally.parted.push(`seed ${seed}: the page's bot said ${web.line}, the desktop's ${played.stdout}`);
    }
    await p.close();
    console.log(`runs: ${JSON.stringify(tally)}`);
    if (process.env.KICKBACK_RUN_REPORT)
      fs.writeFileSync(process.env.KICKBACK_RUN_REPORT, JSON.stringify(tally, null, 2) + '\n');
    assert.deepEqual(errors, [], 'the page ran without errors');
    assert.deepEqual(tally.parted, [], 'every run replayed exactly on the other platform');
    assert.equal(tally.pageOnDesktop, seeds);
    assert.equal(tally.desktopInPage, seeds);
  });
