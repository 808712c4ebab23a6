// SPDX-License-Identifier: MIT
// The page's service worker: after one visit over HTTP the page works offline. Its few files
// are kept in a cache named after this version of the page; a new version fills a new cache
// and removes the old one. Online, every file still comes from the server first (a newer
// file replaces the kept copy); offline, the kept copy answers.
'use strict';

const CACHE = 'tq4-page-@TQ4_PAGE_VERSION@';
// The module, the face, and the page's own files (index.html, its modules, speech.js) as the
// build lists them.
const FILES = ['./', 'tq4.js', 'tq4.wasm', 'face.jpg', ...'@TQ4_PAGE_FILES@'.split(' ')];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('tq4-page-') && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      event.waitUntil(caches.open(CACHE).then((cache) => cache.put(request, copy)));
    }
    return response;
  }).catch(() => caches.match(request, { ignoreSearch: true }).then((kept) => kept || Response.error())));
});
