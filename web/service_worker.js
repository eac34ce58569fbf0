// The site form's service worker: it keeps every file of the edition
// (FILES, each an address and its SHA-256, under the name CACHE, which the
// build writes before this text), so that the page runs again without a
// network once it has been visited. Each file is given from the copy kept
// with this version of the worker.

// The hex digits of the SHA-256 of the bytes.
async function sha256Of(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// Every file from the site itself (not from the browser's cache of an older
// version), checked against its SHA-256 before any is kept: a file of
// another version (an older one a cache on the way gave) fails the install,
// and the version in use stays until the browser tries again.
async function keepEveryFile() {
  const fetched = await Promise.all(
    FILES.map(async ({ url, sha256 }) => {
      const request = new Request(url, { cache: 'reload' });
      const response = await fetch(request);
      if (!response.ok) {
        throw new Error(`${url}: ${response.status}`);
      }
      const kept = response.clone();
      if ((await sha256Of(await response.arrayBuffer())) !== sha256) {
        throw new Error(`${url}: not the file of this version`);
      }
      return [request, kept];
    }),
  );
  const cache = await caches.open(CACHE);
  await Promise.all(fetched.map(([request, response]) => cache.put(request, response)));
}

self.addEventListener('install', (event) => {
  event.waitUntil(keepEveryFile().then(() => self.skipWaiting()));
});

// The copies of an older version go once this one is in charge. A page of
// the older version still open needs none of them: it made its program
// from its own files when it was loaded, and makes every later run from
// what it made then (loading.js).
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

// The kept copy is this version's own, found by its whole address (the
// page's own address with any query a link gave it): a file that changes on
// the site comes with a new worker (its CACHE changes with every file),
// which the browser installs as soon as it sees it, and which then gives
// the new files.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) {
    return;
  }
  event.respondWith(
    caches
      .open(CACHE)
      .then((cache) => cache.match(request, { ignoreSearch: request.mode === 'navigate' }))
      .then((kept) => kept || fetch(request)),
  );
});
