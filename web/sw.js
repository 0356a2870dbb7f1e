// The offline copy of Kickback. The build writes this version's files below; their names carry
// their contents' hash, so a name always means one and the same file.
//
// Installing fetches the whole set into a cache of this version's own; the set goes in whole or
// not at all (a failed file fails the install, and the version before stays). Once it is in, this
// worker takes over and deletes every other version's cache: a page is always served one
// version's files, never a mix. The page in use keeps what it loaded (its main menu says a new
// version is there, and a tap restarts into it); the next start gets the new version.
const VERSION = '__VERSION__';
const FILES = __FILES__;
const CACHE = 'kickback-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches.open(CACHE)
      // Past the browser's HTTP cache: the unversioned page must be this version's.
      .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' }))))
      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names
        .filter((n) => n.startsWith('kickback-') && n !== CACHE)
        .map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // Every page of the site is the game's one page.
  const key = request.mode === 'navigate' ? new URL('./', self.location).href : request;
  // Only this version's cache: once a newer worker has deleted it, this one answers from the
  // network for the moment it has left (and never makes the cache anew, empty).
  event.respondWith(
    caches.has(CACHE)
      .then((has) => has && caches.open(CACHE)
        .then((cache) => cache.match(key, {
          ignoreSearch: request.mode === 'navigate',
          // The cache holds each body decoded, whatever coding it came in: the host's
          // Vary: Accept-Encoding says nothing about it.
          ignoreVary: true,
        })))
      .then((hit) => hit || fetch(request)));
});

// The page asks which version this worker serves: one other than its own is a newer version,
// which its main menu offers to restart into (web/index.html).
self.addEventListener('message', (event) => {
  if (event.data && event.data.kickback === 'version' && event.ports[0]) {
    event.ports[0].postMessage({ kickbackVersion: VERSION });
  }
});
