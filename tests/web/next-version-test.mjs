// The site form across a new release, as a school puts the next version on
// its site: nginx serves the folder, straight and behind a caching proxy
// that keeps scripts, styles and pictures a day whatever the site says (as
// CDNs do by default; HTML, WebAssembly and the service worker's script
// pass through). With this version visited and a tab left mid-dialogue,
// the next version (another first prompt, another import list) replaces
// the folder's files. Every visit after it must run one version whole (the
// title's version is the prompt's, in WebAssembly, with no error), the new
// one within five visits; the tab left open answers its dialogue, and its
// next run is still its own version, whole. Files of two versions (a site
// half copied over) are said as such on the page.
// Usage: node next-version-test.mjs ENGINE NGINX SITE_DIR NEXT_SITE_DIR NEXT_VERSION
import { cpSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { driverFor, freePort } from './drivers.mjs';
import { startNginx, writeNginxConfig } from './nginx.mjs';

const [engine, nginx, siteDir, nextDir, nextVersion] = process.argv.slice(2);
if (!nextVersion) {
  console.error(
    'usage: node next-version-test.mjs ENGINE NGINX SITE_DIR NEXT_SITE_DIR NEXT_VERSION',
  );
  process.exit(2);
}
const failures = [];
const fail = (what) => {
  failures.push(what);
  console.log(`FAIL ${what}`);
};
const pause = (ms) => new Promise((done) => setTimeout(done, ms));

const work = mkdtempSync(join(tmpdir(), 'zadania-next-'));
const sitePort = await freePort();
const proxyPort = await freePort();
const served = join(work, 'site');
// This version's files with the next version's WebAssembly under this
// one's name, as a site half copied over gives them.
const mixed = join(work, 'mixed');
cpSync(siteDir, mixed, { recursive: true });
cpSync(join(nextDir, 'zadania.wasm'), join(mixed, 'zadania.wasm'));
writeNginxConfig(
  work,
  `  proxy_cache_path ${work}/cache keys_zone=cdn:1m;
  server {
    listen 127.0.0.1:${sitePort};
    location /mixed/ {
      alias ${resolve(mixed)}/;
    }
    location /zadania/ {
      alias ${resolve(served)}/;
      add_header Content-Security-Policy "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";
    }
  }
  server {
    listen 127.0.0.1:${proxyPort};
    location ~ \\.(js|css|png|svg)$ {
      proxy_pass http://127.0.0.1:${sitePort};
      proxy_cache cdn;
      proxy_ignore_headers Cache-Control Expires;
      proxy_cache_valid 200 1d;
    }
    location = /zadania/service_worker.js {
      proxy_pass http://127.0.0.1:${sitePort};
    }
    location / {
      proxy_pass http://127.0.0.1:${sitePort};
    }
  }
`,
);
let stopNginx = null; // while nginx runs

const browser = await driverFor(engine);
const pages = browser.page.browser();

// A page's version, and whether it is whole: its title's version, its
// program's first prompt, the build that runs it and any error.
async function visit(page, url) {
  await page.goto(url);
  await page.waitForFunction('window.zadania && window.zadania.waiting === "line"', {
    timeout: 10000,
  });
  return page.evaluate(`({
    title: document.title,
    output: window.zadania.output,
    engine: window.zadania.engine,
    error: window.zadania.error,
  })`);
}
const versionOf = (title) => title.replace(/^zadania /, '');
const prompted = (output) => (output.startsWith('Podaj numer zadania (') ? 'next' : 'this');
function whole(seen) {
  const titled = versionOf(seen.title) === nextVersion ? 'next' : 'this';
  return titled === prompted(seen.output) && seen.engine === 'webassembly' && seen.error === '';
}
const typeLine = async (page, text) => {
  await page.focus('textarea');
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
};

try {
  cpSync(siteDir, served, { recursive: true });
  stopNginx = await startNginx(nginx, work, `http://127.0.0.1:${sitePort}/zadania/`);
  for (const [way, port] of [
    ['straight from the site', sitePort],
    ['behind a caching proxy', proxyPort],
  ]) {
    cpSync(siteDir, served, { recursive: true, force: true });
    const url = `http://127.0.0.1:${port}/zadania/`;
    const open = await pages.newPage();
    const first = await visit(open, url);
    if (!whole(first) || prompted(first.output) !== 'this') {
      fail(`${way}: the first visit runs ${JSON.stringify(first)}`);
    }
    await open.evaluate('navigator.serviceWorker.ready.then(() => true)');
    // The tab left mid-dialogue: task 8, waiting for a and b.
    await typeLine(open, '8');
    await open.waitForFunction('window.zadania.output.endsWith("a i b: \\n")');

    // Put up a second later at least, as any release is: nginx's ETag is
    // the file's time in seconds and its size, which the two versions'
    // service workers share.
    await pause(1100);
    rmSync(served, { recursive: true, force: true });
    cpSync(nextDir, served, { recursive: true });

    const visits = await pages.newPage();
    let seen = null;
    let visitCount = 0;
    for (; visitCount < 5; visitCount += 1) {
      seen = await visit(visits, url);
      if (!whole(seen)) {
        fail(`${way}: visit ${visitCount + 1} after the new version runs ${JSON.stringify(seen)}`);
      }
      if (prompted(seen.output) === 'next') {
        break;
      }
      // The browser looks for a new worker on its own schedule; here it is
      // asked to, as it would in time, and its install is waited for.
      await visits.evaluate(`navigator.serviceWorker.getRegistration().then(async (registration) => {
        await registration.update();
        const worker = registration.installing;
        if (worker) {
          await new Promise((done) => {
            worker.addEventListener('statechange', () => {
              if (worker.state === 'activated' || worker.state === 'redundant') done();
            });
            setTimeout(done, 5000);
          });
        }
      }).catch(() => {})`);
    }
    if (seen === null || prompted(seen.output) !== 'next') {
      fail(`${way}: the new version does not run within 5 visits: ${JSON.stringify(seen)}`);
    }

    // The tab left open answers, and its next run is its own version.
    try {
      await typeLine(open, '3 4');
      await open.waitForFunction('window.zadania.waiting === "key"', { timeout: 10000 });
      const answered = await open.evaluate('window.zadania.output');
      await open.keyboard.press('k');
      await open.waitForFunction('window.zadania.ended', { timeout: 10000 });
      await open.keyboard.press('k');
      await open.waitForFunction(
        'window.zadania.runs === 2 && (window.zadania.waiting === "line" || window.zadania.ended)',
        { timeout: 10000 },
      );
      const again = await open.evaluate(`({
        title: document.title,
        output: window.zadania.output,
        engine: window.zadania.engine,
        error: window.zadania.error,
      })`);
      if (!answered.endsWith('Pole: 12\nObwod: 14') || !whole(again)) {
        fail(
          `${way}: the tab left open answered ${JSON.stringify(answered)}; its next run ${JSON.stringify(again)}`,
        );
      }
      console.log(
        `${engine}, ${way}: the new version in visit ${visitCount + 1}, each visit checked; the open tab's next run: ${versionOf(again.title)}, ${again.engine}`,
      );
    } catch (error) {
      const now = await open.evaluate('JSON.stringify({ ...window.zadania })');
      fail(`${way}: the tab left open: ${error.message}; the page: ${now}`);
    }
    await open.close();
    await visits.close();
  }
  // Files of two versions (no worker can keep them: its install fails on
  // the WebAssembly's hash): the WebAssembly does not link with this
  // version's page, which says so, and does not run the JavaScript build
  // in its place as it does where a policy refuses WebAssembly.
  const halfCopied = await pages.newPage();
  await halfCopied.goto(`http://127.0.0.1:${sitePort}/mixed/`);
  await halfCopied.waitForFunction('window.zadania && window.zadania.ended', { timeout: 10000 });
  const mixedRun = await halfCopied.evaluate(
    '({ ...window.zadania, screen: window.zadania.screen() })',
  );
  if (
    mixedRun.engine !== 'webassembly' ||
    !/LinkError|import/i.test(mixedRun.error) ||
    !mixedRun.screen.includes('z roznych wersji')
  ) {
    fail(`files of two versions: ${JSON.stringify(mixedRun)}`);
  }
  console.log(`${engine}, files of two versions: said (${mixedRun.error})`);
} catch (error) {
  fail(error.stack || String(error));
} finally {
  await browser.close();
  if (stopNginx !== null) {
    await stopNginx();
  }
  rmSync(work, { recursive: true, force: true });
}
if (failures.length > 0) {
  console.log(`${failures.length} failures`);
  process.exit(1);
}
