// The web edition as a school's web server hosts it: nginx, started here on
// 127.0.0.1, serves both forms from sub-folders with the legacy charset of
// older Polish servers (charset iso-8859-2, which overrides the pages' own
// <meta charset>), each under a policy a site may have:
//   /strict/  the site form under default-src 'self' alone: the program runs
//             as JavaScript, as no WebAssembly may be compiled;
//   /wasm/    the site form under default-src 'self'; script-src 'self'
//             'wasm-unsafe-eval': the program runs as WebAssembly;
//   /page/    the one-file page under the policy its build wrote;
//   /untyped/ the site form with its scripts as text/plain and nosniff.
// In each, task 8 runs and the key wait ends it, no run fails, and the
// terminal keeps a size a screen can show. The site form, once visited, runs
// again with the server stopped (Chromium and Firefox: WebKitGTK's
// automation has no service workers; a new version on the site is
// next-version-test.mjs's). Framed by a page of another origin that gives a
// field the focus, it leaves the field its focus and keys.
// Usage: node site-test.mjs ENGINE NGINX SITE_DIR PAGE_DIR
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { driverFor, freePort, loadingText } from './drivers.mjs';
import { startNginx, writeNginxConfig } from './nginx.mjs';

const [engine, nginx, siteDir, pageDir] = process.argv.slice(2);
if (!pageDir) {
  console.error('usage: node site-test.mjs ENGINE NGINX SITE_DIR PAGE_DIR');
  process.exit(2);
}
const failures = [];
const fail = (what) => {
  failures.push(what);
  console.log(`FAIL ${what}`);
};
const pause = (ms) => new Promise((done) => setTimeout(done, ms));

// nginx (nginx.mjs), with everything it writes in a folder of its own.
const work = mkdtempSync(join(tmpdir(), 'zadania-nginx-'));
const sitePort = await freePort();
const framePort = await freePort();
const pagePolicy = readFileSync(join(pageDir, 'content-security-policy.txt'), 'utf8').trim();
mkdirSync(join(work, 'frame'));
writeFileSync(
  join(work, 'frame', 'index.html'),
  `<!DOCTYPE html><html lang="pl"><head><meta charset="utf-8"><title>platforma</title></head>
<body><label>Imie <input id="name" autofocus></label>
<iframe src="http://127.0.0.1:${sitePort}/wasm/" width="600" height="400" title="zadania"></iframe>
</body></html>\n`,
);
const quoted = (text) => `"${text.replace(/"/g, '\\"')}"`;
writeNginxConfig(
  work,
  `  charset iso-8859-2;
  charset_types text/css application/javascript text/javascript application/manifest+json;
  server {
    listen 127.0.0.1:${sitePort};
    location /strict/ {
      alias ${resolve(siteDir)}/;
      add_header Content-Security-Policy "default-src 'self'";
    }
    location /wasm/ {
      alias ${resolve(siteDir)}/;
      add_header Content-Security-Policy "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";
    }
    location /page/ {
      alias ${resolve(pageDir)}/;
      add_header Content-Security-Policy ${quoted(pagePolicy)};
    }
    location /untyped/ {
      alias ${resolve(siteDir)}/;
      types { text/html html; text/css css; text/plain js wasm; }
      add_header X-Content-Type-Options nosniff;
    }
  }
  server {
    listen 127.0.0.1:${framePort};
    location / { root ${work}/frame; }
  }
`,
);
let stopNginx = null; // while nginx runs
async function startServer() {
  stopNginx = await startNginx(nginx, work, `http://127.0.0.1:${sitePort}/wasm/`);
}
async function stopServer() {
  await stopNginx();
  stopNginx = null;
}

const site = `http://127.0.0.1:${sitePort}`;
const browser = await driverFor(engine);
const { waitFor } = browser;

// Task 8 with 3 and 4, then a key: true when it all comes, or what went wrong.
async function task8(where, engineWanted) {
  const first = await waitFor(`${where}: the first prompt`, (s) => s.waiting === 'line');
  if (first.engine !== engineWanted || first.error !== '') {
    return `runs as ${first.engine}, not ${engineWanted} (${first.error})`;
  }
  await browser.evaluate("document.querySelector('.xterm-helper-textarea').focus()");
  await browser.type('8');
  await browser.press('Enter');
  await waitFor(`${where}: task 8`, (s) => s.waiting === 'line' && s.output.endsWith('a i b: \n'));
  await browser.type('3 4');
  await browser.press('Enter');
  const answered = await waitFor(`${where}: the key wait`, (s) => s.waiting === 'key' || s.ended);
  if (answered.output !== 'Podaj numer zadania: \nPodaj a i b: \nPole: 12\nObwod: 14') {
    return `wrote ${JSON.stringify(answered.output)}`;
  }
  // The cursor as it is drawn with the focus in the terminal.
  await browser.evaluate("document.querySelector('.xterm-helper-textarea').focus()");
  await pause(100);
  // The screen as a pupil reads it: its rows one under the other, each one
  // cell high, in the terminal's colours and its fixed-width font, with the
  // cursor in a colour of its own (these come from xterm.js's own styles).
  const layout = await browser.evaluate(`(() => {
    const rows = [...document.querySelectorAll('.xterm-rows > div')].slice(0, 4);
    const boxes = rows.map((row) => row.getBoundingClientRect());
    const cell = boxes.length > 0 ? boxes[0].height : 0;
    const stacked = boxes.every((box, i) => i === 0 || Math.abs(box.top - boxes[i - 1].bottom) < 1);
    const rowsElement = document.querySelector('.xterm-rows');
    const screen = document.querySelector('.xterm-viewport') || document.querySelector('.xterm');
    const cursor = document.querySelector('.xterm-rows .xterm-cursor');
    return {
      cell,
      stacked,
      text: getComputedStyle(rowsElement).color,
      background: getComputedStyle(screen).backgroundColor,
      font: getComputedStyle(rowsElement).fontFamily,
      cursor: cursor ? getComputedStyle(cursor).backgroundColor : 'none',
    };
  })()`);
  if (
    !layout.stacked ||
    layout.cell < 10 ||
    layout.cell > 40 ||
    layout.text === layout.background ||
    !/monospace|courier/i.test(layout.font) ||
    [layout.background, 'none', 'rgba(0, 0, 0, 0)'].includes(layout.cursor)
  ) {
    return `the screen is laid out wrongly: ${JSON.stringify(layout)}`;
  }
  await browser.press('k');
  const ended = await waitFor(`${where}: the end`, (s) => s.ended);
  const [cols, rows] = await browser.evaluate('window.zadania.size()');
  return (
    (ended.status === 0 && rows <= 200 && cols <= 400) ||
    `ended with ${ended.status}; the terminal is ${cols} x ${rows}`
  );
}

try {
  await startServer();
  for (const [folder, engineWanted] of [
    ['strict', 'javascript'],
    ['wasm', 'webassembly'],
    ['page', 'webassembly'],
  ]) {
    try {
      await browser.goto(`${site}/${folder}/`);
      const result = await task8(`/${folder}/`, engineWanted);
      if (result !== true) {
        fail(`/${folder}/ (charset iso-8859-2): ${result}`);
      }
    } catch (error) {
      fail(`/${folder}/ (charset iso-8859-2): ${error.message}`);
    }
  }

  // Scripts served as text/plain, with nosniff (a server that has no type
  // for .js): none runs, and the page says what the site must do, the
  // files' types among it, not only its policy.
  await browser.goto(`${site}/untyped/`);
  await pause(1000);
  const untyped = await browser.evaluate(loadingText);
  if (
    untyped.hidden ||
    untyped.started ||
    !untyped.text.includes('Content-Type') ||
    !untyped.text.includes('text/javascript')
  ) {
    fail(`/untyped/ (scripts as text/plain, nosniff): ${JSON.stringify(untyped)}`);
  }

  // Offline once visited: the service worker keeps the edition.
  if (engine !== 'webkit') {
    await browser.goto(`${site}/wasm/`);
    await Promise.race([
      browser.evaluate('navigator.serviceWorker.ready.then(() => true)'),
      pause(5000),
    ]);
    await stopServer();
    try {
      await browser.goto(`${site}/wasm/`);
      const result = await task8('/wasm/ without the server', 'webassembly');
      if (result !== true) {
        fail(`/wasm/ reloaded with the server stopped: ${result}`);
      }
    } catch (error) {
      fail(`/wasm/ reloaded with the server stopped: ${error.message}`);
    }
    await startServer();
  }

  // Framed by another origin's page, whose field takes the focus at load.
  await browser.goto(`http://127.0.0.1:${framePort}/`);
  await pause(3000); // the framed program's start and first prompt
  const focused = await browser.evaluate('document.activeElement.id');
  await browser.type('Ola');
  const typed = await browser.evaluate("document.getElementById('name').value");
  if (focused !== 'name' || typed !== 'Ola') {
    fail(`framed: the focus is on "${focused}", and the field holds ${JSON.stringify(typed)}`);
  }
  console.log(
    `${engine}: the site form under default-src 'self' and with WebAssembly, the page, charset iso-8859-2${engine !== 'webkit' ? ', offline' : ''}, framed`,
  );
} catch (error) {
  fail(error.stack || String(error));
} finally {
  await browser.close();
  if (stopNginx !== null) {
    await stopServer();
  }
  rmSync(work, { recursive: true, force: true });
}
if (failures.length > 0) {
  console.log(`${failures.length} failures`);
  process.exit(1);
}
