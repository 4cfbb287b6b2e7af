// The page's service worker. It keeps the game's own files (the page, the game, its data and
// icons) in a cache named after the build, so that the game installs as an app and starts
// with no network. A new build's worker fills a cache of its own before it takes over, then
// drops the older ones; the saved progress lives in IndexedDB, which it never touches.
// Only those files of this origin are answered from the cache: everything else, the time
// endpoint included, goes to the network as if there were no worker.
"use strict";

const BUILD = "@BALLSTREAM_WEB_BUILD@";
const FILES = @BALLSTREAM_WEB_FILES@;

const scope = new URL(self.registration.scope);
// One name per folder the game is served from, so that two copies on one host keep theirs.
const CACHE_PREFIX = `ballstream-${scope.pathname}`;
const CACHE = CACHE_PREFIX + BUILD;

/// The cached file that answers a request, or null when the network should.
function cachedFileFor(request) {
  if (request.method !== "GET") return null;
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  // The folder itself is the page, under whatever query it was opened with (?seed=).
  const path = url.pathname.slice(scope.pathname.length) || "index.html";
  return FILES.includes(path) ? path : null;
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Past the browser's HTTP cache: the files must be this build's.
    await cache.addAll(FILES.map((f) => new Request(new URL(f, scope), { cache: "no-cache" })));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    // Only this folder's older builds: a copy served from a folder below this one has a
    // name that starts the same, with more of its path (a build id has no "/").
    for (const name of await caches.keys()) {
      const build = name.slice(CACHE_PREFIX.length);
      if (name.startsWith(CACHE_PREFIX) && name !== CACHE && !build.includes("/"))
        await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  const file = cachedFileFor(event.request);
  if (!file) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(new URL(file, scope));
    return hit ?? fetch(event.request);
  })());
});
