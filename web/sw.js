// The site's service worker: after one visit the game loads and plays with
// the network off. Every file of one build lives in one cache named by the
// build's version (a hash of the files, filled in at build time), and
// requests are answered from that cache only, so a page never mixes files
// of two builds. A new build installs its whole set into a cache of its own
// and takes over once no page of the old one is open; the old cache goes
// then.
"use strict";
const VERSION = "@VERSION@";
const FILES = @FILES@;
const CACHE = "korvanta-" + VERSION;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: "reload" })))));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((n) => n.startsWith("korvanta-") && n !== CACHE).map((n) => caches.delete(n)))));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let name = url.pathname.slice(scope.pathname.length);
  if (name === "") name = "index.html";
  if (!FILES.includes(name)) return;  // not part of the build: the network's
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(name)).then((hit) => hit || fetch(request)));
});
