// The site form's service worker: it keeps every file of the edition
// (FILES, under the name CACHE, which the build writes before this text),
// so that the page runs again without a network once it has been visited.
// Each file is given from the copy kept with this version of the worker.

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      // From the site itself, not from the browser's cache of an older version.
      .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' }))))
      .then(() => self.skipWaiting()),
  );
});

// The copies of an older version go once this one is in charge.
self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(
          names
            .filter((name) => name.startsWith('zadania-') && name !== CACHE)
            .map((name) => caches.delete(name)),
        ),
      )
      .then(() => self.clients.claim()),
  );
});

// The kept copy is this version's own: a file that changes on the site
// comes with a new worker (its CACHE changes with every file), which the
// browser installs as soon as it sees it, and which then gives the new files.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) {
    return;
  }
  event.respondWith(
    caches
      .open(CACHE)
      .then((cache) => cache.match(request, { ignoreSearch: true }))
      .then((kept) => kept || fetch(request)),
  );
});
