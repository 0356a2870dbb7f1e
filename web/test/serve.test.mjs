// scripts/serve-web as a host and as the page meets it: each precompressed copy sent to the
// browsers that take its coding, with the original's type and Vary; nothing outside the site
// folder ever sent; and the game, loaded compressed, installs its offline copy and starts from
// it with the server gone.
//
//   KICKBACK_SITE      the built site (default build/web/site)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { launchOptions, serveWeb, stopServeWeb } from './site.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const site = path.resolve(process.env.KICKBACK_SITE || path.join(root, 'build/web/site'));


// One raw request (the path sent as it is, no decoding): { status, headers, body }.
function get(url, rawPath, headers = {}) {
  const u = new URL(url);
  return new Promise((resolve, reject) => {
    const req = http.request({ host: u.hostname, port: u.port, path: rawPath, headers }, (res) => {
      const parts = [];
      res.on('data', (c) => parts.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers,
        body: Buffer.concat(parts) }));
    });
    req.on('error', reject);
    req.end();
  });
}

let server, files;
before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'index.html')), `no site at ${site}: run scripts/build-web`);
  server = await serveWeb(site);
  const names = fs.readdirSync(site);
  const one = (ending) => names.find((n) => n.startsWith('kickback.') && n.endsWith(ending));
  files = { wasm: one('.wasm'), js: one('.js'), data: one('.data') };
});
after(async () => {
  await stopServeWeb(server);
});

test('each file goes out in the coding the browser takes, typed as the file', async () => {
  const cases = [
    // [Accept-Encoding, the coding sent]
    ['gzip, deflate, br', 'br'],
    ['gzip', 'gzip'],
    ['br;q=0.5, gzip;q=0.9', 'gzip'],
    ['br;q=0, gzip;q=0', undefined],
    ['*', 'br'],
    ['identity', undefined],
    [undefined, undefined],
  ];
  const types = { wasm: 'application/wasm', js: 'text/javascript; charset=utf-8',
    data: 'application/octet-stream' };
  for (const [kind, name] of [...Object.entries(files), ['html', 'index.html']]) {
    const plain = fs.readFileSync(path.join(site, name));
    for (const [accept, coding] of cases) {
      const what = `${name} for ${JSON.stringify(accept)}`;
      const r = await get(server.url, kind === 'html' ? '/' : '/' + name,
        accept === undefined ? {} : { 'Accept-Encoding': accept });
      assert.equal(r.status, 200, what);
      assert.equal(r.headers['content-encoding'], coding, what);
      assert.equal(r.headers['content-type'], types[kind] || 'text/html; charset=utf-8', what);
      assert.equal(r.headers.vary, 'Accept-Encoding', what);
      assert.equal(Number(r.headers['content-length']), r.body.length, what);
      const body = coding === 'br' ? zlib.brotliDecompressSync(r.body) :
        coding === 'gzip' ? zlib.gunzipSync(r.body) : r.body;
      assert.ok(body.equals(plain), `${what}: the body is the file`);
      if (coding) assert.ok(r.body.length < plain.length * 0.8, `${what}: compressed`);
    }
  }
  // --plain: never a compressed copy.
  const plainServer = await serveWeb(site, '--plain');
  try {
    const r = await get(plainServer.url, '/' + files.wasm, { 'Accept-Encoding': 'br, gzip' });
    assert.equal(r.headers['content-encoding'], undefined);
    assert.equal(r.body.length, fs.statSync(path.join(site, files.wasm)).size);
  } finally {
    await stopServeWeb(plainServer);
  }
});

test('nothing outside the site folder is ever sent', async () => {
  // A small site with a secret beside it and a link out of it.
  const top = fs.mkdtempSync(path.join(os.tmpdir(), 'kickback-serve-'));
  const small = path.join(top, 'site');
  fs.mkdirSync(path.join(small, 'sub'), { recursive: true });
  fs.writeFileSync(path.join(small, 'index.html'), 'the page');
  fs.writeFileSync(path.join(small, 'sub', 'in.txt'), 'inside');
  fs.writeFileSync(path.join(small, '.hidden'), 'hidden');
  fs.writeFileSync(path.join(top, 'secret.txt'), 'secret');
  fs.symlinkSync(path.join(top, 'secret.txt'), path.join(small, 'link.txt'));
  const s = await serveWeb(small);
  try {
    const cases = [
      ['/', 200], ['/sub/in.txt', 200], ['/sub/', 404], ['/sub', 404],
      ['/../secret.txt', 404], ['/sub/../../secret.txt', 404], ['/%2e%2e/secret.txt', 404],
      ['/..%2fsecret.txt', 404], ['/%2e%2e%2fsecret.txt', 404], ['/sub%2f..%2f..%2fsecret.txt', 404],
      ['/..\\secret.txt', 404], ['/%5c..%5csecret.txt', 404], ['//secret.txt', 404],
      ['/link.txt', 404], ['/.hidden', 404], ['/%00', 404], ['/%ff', 400],
      [`/${path.join(top, 'secret.txt')}`, 404],
    ];
    for (const [p, status] of cases) {
      const r = await get(s.url, p);
      assert.equal(r.status, status, p);
      assert.ok(!r.body.toString().includes('secret'), `${p} sent the secret`);
    }
  } finally {
    await stopServeWeb(s);
    fs.rmSync(top, { recursive: true, force: true });
  }
});

test('the game loads compressed, installs its offline copy and starts from it offline', async () => {
  const browser = await chromium.launch(launchOptions());
  let s = server;
  try {
    const c = await browser.newContext({ viewport: { width: 844, height: 390 }, hasTouch: true });
    const p = await c.newPage();
    const errors = [];
    p.on('pageerror', (e) => errors.push(e.message));
    const codings = {};
    p.on('response', async (r) => {
      const name = new URL(r.url()).pathname.slice(1);
      codings[name] = (await r.allHeaders())['content-encoding'] || 'none';
    });
    await p.goto(server.url);
    const running = () => p.waitForFunction(() => window.kickbackTiming &&
      window.kickbackTiming.firstFrameMs !== null && Module.state().frames > 30, null,
      { timeout: 120000 });
    await running();
    assert.equal(codings[files.wasm], 'br');
    assert.equal(codings[files.js], 'br');
    assert.equal(codings[files.data], 'br');
    // The whole set in the offline copy, each body whole (decoded, as the page reads it).
    await p.waitForFunction(() => navigator.serviceWorker.controller, null, { timeout: 30000 });
    const cached = await p.evaluate(async () => {
      const names = await caches.keys();
      const cache = await caches.open(names[0]);
      const sizes = {};
      for (const k of await cache.keys())
        sizes[new URL(k.url).pathname.slice(1)] = (await (await cache.match(k)).arrayBuffer()).byteLength;
      return { caches: names.length, sizes };
    });
    assert.equal(cached.caches, 1);
    for (const name of Object.values(files))
      assert.equal(cached.sizes[name], fs.statSync(path.join(site, name)).size, name);
    // No server: the reload starts from the offline copy alone.
    await stopServeWeb(server);
    s = null;
    await p.reload();
    await running();
    assert.deepEqual(errors, []);
    await c.close();
  } finally {
    await browser.close();
    if (!s) server = null;
  }
});
