'use strict';
// Busline's service worker: keeps the whole game in one cache per build, so the
// installed app starts without a network, and a new build replaces the old files in
// one step (never a mix of two builds' script, wasm and data).
//
// The build stamps its id over the placeholder below when it stages this file; a new
// id makes a new worker (the browser compares the bytes of sw.js), which fills its own
// cache, takes over, and deletes the caches of older builds.
const BUILD_ID = '__BUILD_ID__';
const CACHE = 'busline-' + BUILD_ID;

// Everything the page loads to play, relative to this worker's folder.
const FILES = [
  'index.html',
  'page-strings.js',
  'busline.js',
  'busline.wasm',
  'busline.data',
  'manifest.webmanifest',
  'icons/icon-192.png',
  'icons/icon-512.png',
  'icons/icon-maskable-192.png',
  'icons/icon-maskable-512.png',
];

const scope = new URL(self.registration.scope);

// The cache key of a request for one of the game's files, or null for anything else
// (remote configuration, analytics, other folders), which goes to the network untouched.
function CacheKey(request) {
  if (request.method !== 'GET') return null;
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const path = url.pathname.slice(scope.pathname.length);
  // Any page of the scope is the game's page; its query (autopilot=1, level=N) is read
  // by the page itself.
  if (request.mode === 'navigate' || path === '') return 'index.html';
  return FILES.includes(path) ? path : null;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Past the HTTP cache, so the new build's files are what is stored.
    await cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('busline-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const key = CacheKey(event.request);
  if (!key) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const cached = await cache.match(key);
    if (cached) return cached;
    // Not cached (the install is still running, or storage was cleared): the network,
    // keeping a good answer for next time.
    const response = await fetch(key === 'index.html' ? key : event.request);
    if (response.ok && response.type === 'basic') await cache.put(key, response.clone());
    return response;
  })());
});
