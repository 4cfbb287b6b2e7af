// The page's service worker. It keeps the game's own files (the page, the game, its data and
// icons) in a cache named after the build, so that the game installs as an app and starts
// with no network. A new build's worker fills a cache of its own before it takes over, then
// drops the older ones; the saved progress lives in IndexedDB, which it never touches. The
// files are not downloaded a second time: the worker takes the copies the page has just
// fetched from the browser's HTTP cache, and fetches again only a file whose bytes are not
// this build's (each file's SHA-256 is in FILES).
// Only those files of this origin are answered from the cache: everything else, the time
// endpoint included, goes to the network as if there were no worker.
"use strict";

const BUILD = "@BALLSTREAM_WEB_BUILD@";
const DIGESTS = @BALLSTREAM_WEB_FILES@;
const FILES = Object.keys(DIGESTS);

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

/// The SHA-256 of `bytes` in lower-case hex, as cmake's file(SHA256) writes it.
async function sha256(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  return Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join("");
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await Promise.all(FILES.map(async (f) => {
      const url = new URL(f, scope);
      // What the page downloaded, from the HTTP cache without asking the server; the network
      // (revalidating, so a 304 costs a few bytes) when that copy is missing or another build's.
      for (const mode of ["force-cache", "no-cache"]) {
        const response = await fetch(new Request(url, { cache: mode }));
        if (!response.ok) continue;
        const body = await response.clone().arrayBuffer();
        if (await sha256(body) !== DIGESTS[f]) continue;
        await cache.put(url, response);
        return;
      }
      throw new Error(`${f}: no copy of this build's file`);
    }));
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
