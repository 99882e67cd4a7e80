// Keeps the site's files for use offline: they are cached when the page is
// first loaded and served from the cache from then on; a new build (its
// name below is filled in by scripts/web.sh) replaces the old cache.
const CACHE = "tamberlo-@BUILD@";
const FILES = [
  "./",
  "index.html",
  "style.css",
  "app.js",
  "strings.js",
  "worker.js",
  "tamberlo-core.js",
  "tamberlo-core.wasm",
  "vendor/client-zip.js",
  "manifest.webmanifest",
  "icon.svg",
  "icon-256.png",
  "icon-512.png",
];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((keys) => Promise.all(keys.filter((k) => k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
  event.respondWith(caches.match(event.request, { ignoreSearch: true }).then((hit) => hit || fetch(event.request)));
});
