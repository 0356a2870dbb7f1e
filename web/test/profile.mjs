// A CPU profile of the flight measure.mjs plays (Play, three shots, 1.2 s after each) at 4x
// slow-down, from a build made with `scripts/build-web --profiling` (function names kept): the
// time of the page's animation callbacks split by function, self and total. Not a test.
//
//   node profile.mjs SITE [OUT] [QUERY]   e.g. build/web/site-profiling build/web/prof/main ?scale=2
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { serveWeb, stopServeWeb } from './site.mjs';

const [siteArg, outArg = 'profile', query = ''] = process.argv.slice(2);
const chromiumPath = execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'],
  { encoding: 'utf8' }).trim();
const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args });
const server = await serveWeb(path.resolve(siteArg));
const state = (p) => p.evaluate(() => Module.state());
const draws = [];
async function play(p, seconds) {
  const from = (await state(p)).time;
  for (;;) {
    const s = await state(p);
    if (s.draw && s.scene === 'Game') draws.push(s.draw);
    if (s.time >= from + seconds) break;
    await p.waitForTimeout(50);
  }
}
const c = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 3,
  isMobile: true, hasTouch: true });
const p = await c.newPage();
await p.goto(server.url + query);
await p.waitForFunction(() => window.kickbackTiming && window.kickbackTiming.firstFrameMs !== null);
const cdp = await c.newCDPSession(p);
await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
await play(p, 0.6);
const at = await p.evaluate(() => Module.locate('PlayGame'));
await p.touchscreen.tap(at.x, at.y);
while ((await state(p)).scene !== 'Game') await p.waitForTimeout(50);
await play(p, 1.3);
await cdp.send('Profiler.enable');
await cdp.send('Profiler.setSamplingInterval', { interval: 50 });
await cdp.send('Profiler.start');
const from = await p.evaluate(() => window.kickbackTiming.workMs.length);
const { width, height } = p.viewportSize();
for (let i = 0; i < 3; i++) {
  await p.touchscreen.tap(width * 0.5, height * 0.55);
  await play(p, 1.2);
}
const { profile } = await cdp.send('Profiler.stop');
const work = await p.evaluate((f) => window.kickbackTiming.workMs.slice(f), from);
fs.writeFileSync(outArg + '.cpuprofile', JSON.stringify(profile));
await c.close();
await browser.close();
await stopServeWeb(server);

// Self and total time per function, over the samples inside the animation callback.
const byId = new Map(profile.nodes.map((n) => [n.id, n]));
const parent = new Map();
for (const n of profile.nodes) for (const ch of n.children || []) parent.set(ch, n.id);
const name = (n) => n.callFrame.functionName || `(${n.callFrame.url.split('/').pop() || 'native'})`;
const self = new Map(), total = new Map();
let inFrame = 0, all = 0;
const dt = profile.timeDeltas;
for (let i = 0; i < profile.samples.length; i++) {
  const ms = (dt[i + 1] ?? 0) / 1000;
  all += ms;
  const stack = [];
  for (let id = profile.samples[i]; id !== undefined; id = parent.get(id)) stack.push(byId.get(id));
  const names = stack.map(name);
  if (!names.some((s) => /OneFrame/.test(s))) continue;
  inFrame += ms;
  self.set(names[0], (self.get(names[0]) || 0) + ms);
  for (const s of new Set(names)) total.set(s, (total.get(s) || 0) + ms);
}
const top = (m, k) => [...m.entries()].sort((a, b) => b[1] - a[1]).slice(0, k)
  .map(([n, ms]) => `${(ms / work.length).toFixed(3).padStart(7)} ms/cb ${(100 * ms / inFrame).toFixed(1).padStart(5)}%  ${n}`);
const sorted = [...work].sort((a, b) => a - b);
const lines = [`callbacks ${work.length}, work p50 ${sorted[Math.floor(sorted.length / 2)].toFixed(2)} p95 ${sorted[Math.floor(sorted.length * 0.95)].toFixed(2)}`,
  `draw calls p50 ${draws.length ? draws.map((d) => d.calls).sort((a, b) => a - b)[draws.length >> 1] : '?'}, triangles p50 ${draws.length ? draws.map((d) => d.triangles).sort((a, b) => a - b)[draws.length >> 1] : '?'}`,
  `sampled in callbacks ${(inFrame / work.length).toFixed(2)} ms/cb (all samples ${all.toFixed(0)} ms)`,
  '--- self', ...top(self, 60), '--- total', ...top(total, 120)];
fs.writeFileSync(outArg + '.txt', lines.join('\n') + '\n');
console.log(lines.slice(0, 70).join('\n'));
