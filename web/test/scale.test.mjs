// The drawing scale in the page: a 3x phone draws at 3 pixels per CSS pixel; with the CPU
// slowed until the game's work overruns its frames it steps down to 2 and then 1.5, and once the
// CPU is back it steps up to 2 and 3 again, and stays there; ?scale=N holds whatever happens.
// The steps and their times go to scale.json in the output folder.
//
//   KICKBACK_SITE      the built site (default build/web/site)
//   KICKBACK_WEB_OUT   where scale.json goes (default build/web/test-output)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { launchOptions, serveWeb, stopServeWeb } from './site.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const site = path.resolve(process.env.KICKBACK_SITE || path.join(root, 'build/web/site'));
const out = path.resolve(process.env.KICKBACK_WEB_OUT || path.join(root, 'build/web/test-output'));
// Slow enough that any machine's frames overrun (the work of a frame here is 1 to 3 ms).
const kSlow = 40;

let server, browser;
before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'index.html')), `no site at ${site}: run scripts/build-web`);
  fs.mkdirSync(out, { recursive: true });
  server = await serveWeb(site);
  browser = await chromium.launch(launchOptions());
});
after(async () => {
  await browser?.close();
  await stopServeWeb(server);
});

async function phone(query = '') {
  const c = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 3,
    isMobile: true, hasTouch: true });
  const p = await c.newPage();
  await p.goto(server.url + query);
  await p.waitForFunction(() => window.kickbackTiming && window.kickbackTiming.frames > 30, null,
    { timeout: 120000 });
  return { c, p, cdp: await c.newCDPSession(p) };
}
const drawn = (p) => p.evaluate(() => ({ width: document.getElementById('canvas').width,
  scale: window.kickbackPage.scale, steps: window.kickbackPage.scaleChanges.map((s) => s.scale),
  changes: window.kickbackPage.scaleChanges, now: Math.round(performance.now()) }));
async function stepsReach(p, count, timeoutMs) {
  await p.waitForFunction((n) => window.kickbackPage.scaleChanges.length >= n, count,
    { timeout: timeoutMs, polling: 200 });
  return drawn(p);
}

test('a slow phase steps the drawing scale down, and recovery steps it back up', async () => {
  const { c, p, cdp } = await phone();
  try {
    const start = await drawn(p);
    assert.deepEqual([start.width, start.scale, start.steps], [844 * 3, 3, []]);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: kSlow });
    const slowFrom = (await drawn(p)).now;
    const down = await stepsReach(p, 2, 60000);
    assert.deepEqual(down.steps, [2, 1.5]);
    assert.equal(down.width, Math.round(844 * 1.5));
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    const fastFrom = (await drawn(p)).now;
    const up = await stepsReach(p, 4, 60000);
    assert.deepEqual(up.steps, [2, 1.5, 2, 3]);
    assert.equal(up.width, 844 * 3);
    // And there it stays.
    await p.waitForTimeout(5000);
    const settled = await drawn(p);
    assert.deepEqual(settled.steps, up.steps, 'no step back and forth');
    const timeline = { slowFrom, fastFrom, changes: settled.changes };
    fs.writeFileSync(path.join(out, 'scale.json'), JSON.stringify(timeline, null, 2) + '\n');
    console.log(`scale: ${JSON.stringify(timeline)}`);
  } finally {
    await c.close();
  }
});

test('?scale=N holds the drawing scale however slow the frames', async () => {
  const { c, p, cdp } = await phone('?scale=2');
  try {
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: kSlow });
    await p.waitForTimeout(4000);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    const d = await drawn(p);
    assert.deepEqual([d.width, d.scale, d.steps], [844 * 2, 2, []]);
  } finally {
    await c.close();
  }
});
