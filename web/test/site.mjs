// What the browser tests share: a static file server for the built site on the loopback
// address, and the Chromium on PATH with the flags a headless run here needs.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const serveWebScript = path.resolve(path.dirname(fileURLToPath(import.meta.url)),
  '../../scripts/serve-web');

// scripts/serve-web for `folder` on a free port (`flags`: --plain, …): { url, child }.
export async function serveWeb(folder, ...flags) {
  const child = spawn(serveWebScript, ['--port', '0', '--quiet', ...flags, folder],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let said = '';
    child.stdout.on('data', (d) => {
      said += d;
      const m = /at (http:\/\/\S+)/.exec(said);
      if (m) resolve(m[1]);
    });
    child.on('exit', (code) => reject(new Error(`serve-web ended (${code}): ${said}`)));
  });
  return { url, child };
}

// Ends a serveWeb server; resolves once it is gone.
export function stopServeWeb(s) {
  return new Promise((resolve) => {
    if (!s || s.child.exitCode !== null) { resolve(); return; }
    s.child.on('exit', () => resolve());
    s.child.kill();
  });
}

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// A static file server on the loopback address, for the site folder only; `port` 0 picks one.
// `overrides` (path -> body) is what it sends in place of a site file.
export function serve(folder, port = 0, overrides = new Map()) {
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (overrides.has(name)) {
      const type = name.endsWith('/') ? types['.html'] : types[path.extname(name)];
      res.writeHead(200, { 'Content-Type': type || 'application/octet-stream',
        'Cache-Control': 'no-store' });
      res.end(overrides.get(name));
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
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve(server)));
}

// Stops the server and drops its open connections: the page finds nobody there.
export function stop(server) {
  return new Promise((resolve) => {
    server.close(() => resolve());
    server.closeAllConnections();
  });
}

export function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this name
    }
  }
  throw new Error('no chromium on PATH (Debian package chromium; scripts/test-web installs it)');
}

// Launch options for headless Chromium. Chromium's sandbox refuses to start as root; anywhere else
// it stays on.
export function launchOptions() {
  const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return { executablePath: findChromium(), headless: true, args };
}
