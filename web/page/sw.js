// The site's service worker: it keeps the site, so that after one visit the
// page plays with the network gone. Every request of this site's own origin
// goes to the network first (a new build is seen at once) and its answer is
// kept; without a network the kept answer is given. Requests to any other
// origin are left to the browser: never answered from here, never kept.

const CACHE = 'marevol-site-1';
// What a visit that plays needs, kept when the worker is installed.
const PLAYER = [
  './', 'index.html', 'style.css', 'records.css', 'manifest.webmanifest', 'marevol.js', 'marevol.wasm', 'marevol.dat',
  'icons/marevol-192.png', 'icons/marevol-512.png',
  'js/engine.js', 'js/fetching.js', 'js/gamepad.js', 'js/keys.js', 'js/main.js', 'js/own_keys.js',
  'js/params.js', 'js/player.js', 'js/records.js', 'js/records_wiring.js', 'js/share.js', 'js/sharp_scale.js', 'js/sound.js', 'js/storage.js', 'js/touch.js', 'js/view.js',
];

const ownOrigin = (url) => new URL(url, self.location.href).origin === self.location.origin;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(PLAYER)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

async function answer(request) {
  const cache = await caches.open(CACHE);
  try {
    const response = await fetch(request);
    // Only whole answers of this origin are kept (no opaque, partial or error ones).
    if (response.ok && response.status === 200 && response.type === 'basic') cache.put(request, response.clone());
    return response;
  } catch (e) {
    const kept = await cache.match(request, { ignoreSearch: request.mode === 'navigate' });
    if (kept) return kept;
    throw e;
  }
}

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || !ownOrigin(request.url)) return;
  event.respondWith(answer(request));
});
