// The web edition's start-up: the time from navigation to the first prompt
// on the screen, in each engine, against the least page (the same terminal,
// the same prompt written by one line of script), and the bytes the page
// transfers, raw and gzipped. Goals: the first prompt within 1.3 times the
// least page's time, the page under 350 KB gzipped. The first prompt
// without WebAssembly (Chromium without V8's JIT, Firefox with WebAssembly
// off, where the page runs the program's JavaScript build) is held to the
// same goal, against the least page in the same browser. The site form
// (site/ beside the page) is measured the same way from a static server on
// 127.0.0.1, against the least page from that server; in Firefox its goal
// is 1.45 (its service worker sees every request).
// Usage: node first-prompt.mjs PAGE LOADS [report]   (run under xvfb-run for WebKit)
import {
  existsSync,
  readFileSync,
  readdirSync,
  statSync,
  writeFileSync,
  mkdtempSync,
} from 'node:fs';
import { createServer } from 'node:http';
import { gzipSync } from 'node:zlib';
import { tmpdir } from 'node:os';
import { join, dirname, extname } from 'node:path';
import { pathToFileURL, fileURLToPath } from 'node:url';
import { driverFor, findProgram } from '../../tests/web/drivers.mjs';

const [pagePath, loadsText, mode] = process.argv.slice(2);
const loads = Number(loadsText || 5);
const root = join(dirname(fileURLToPath(import.meta.url)), '../..');
const web = join(root, 'web');
const packages = join(root, 'node_modules');
const read = (path) => readFileSync(path, 'utf8');

// The least page: xterm.js and its styles inline, and one line that writes the prompt.
const least = `<!DOCTYPE html><html><head><meta charset="utf-8"><link rel="icon" href="data:,">
<style>${read(join(packages, '@xterm/xterm/css/xterm.css'))}${read(join(web, 'page.css'))}</style></head>
<body><main id="terminal"></main><script>${read(join(packages, '@xterm/xterm/lib/xterm.js'))}</script>
<script>${read(join(packages, '@xterm/addon-fit/lib/addon-fit.js'))}</script>
<script>const t = new Terminal({ convertEol: true, screenReaderMode: true, fontSize: 18 }); const f = new FitAddon.FitAddon(); t.loadAddon(f); t.open(document.getElementById('terminal')); f.fit(); t.write('Podaj numer zadania: \\n'); window.zadania = { firstOutputAt: performance.now() };</script>
</body></html>`;
const leastPath = join(mkdtempSync(join(tmpdir(), 'zadania-least-')), 'least.html');
writeFileSync(leastPath, least);

const page = readFileSync(pagePath);
console.log(
  `index.html: ${page.length} bytes, ${gzipSync(page, { level: 9 }).length} gzipped (goal: under 350 KB gzipped); the least page ${least.length} bytes`,
);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

let within = true;
const engines = [
  ['chromium', ['chromium']],
  ['firefox', ['firefox-esr', 'firefox']],
  ['webkit', ['WebKitWebDriver']],
  ['chromium', ['chromium'], 'without WebAssembly'],
  ['firefox', ['firefox-esr', 'firefox'], 'without WebAssembly'],
];
console.log(
  `${'engine'.padEnd(10)} ${'page ms'.padStart(9)} ${'least ms'.padStart(9)} ${'ratio'.padStart(7)}  goal 1.30, Firefox's site 1.45 (median of ${loads} loads each, in turn)`,
);
// The site form beside the page, from a static server on 127.0.0.1, with
// the least page from the same server.
const siteDir = join(dirname(pagePath), 'site');
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };
const server = existsSync(siteDir)
  ? createServer((request, response) => {
      const name =
        request.url === '/least.html'
          ? leastPath
          : join(siteDir, request.url.split('?')[0].replace(/^\/site\/?/, '') || 'index.html');
      try {
        const body = readFileSync(name);
        // As a web server answers: the type, and the file's time.
        response.writeHead(200, {
          'Content-Type':
            types[extname(name)] ||
            (name.endsWith('.wasm') ? 'application/wasm' : 'application/octet-stream'),
          'Last-Modified': statSync(name).mtime.toUTCString(),
        });
        response.end(body);
      } catch {
        response.writeHead(404);
        response.end();
      }
    })
  : null;
if (server) {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const siteBytes = readdirSync(siteDir)
    .filter((name) => name !== 'zadania-without-webassembly.js')
    .map((name) => readFileSync(join(siteDir, name)));
  console.log(
    `site/: ${siteBytes.reduce((sum, bytes) => sum + bytes.length, 0)} bytes loaded, ${siteBytes.reduce((sum, bytes) => sum + gzipSync(bytes, { level: 9 }).length, 0)} gzipped (without the JavaScript build, loaded only where it runs)`,
  );
}
const served = server ? `http://127.0.0.1:${server.address().port}` : null;
const forms = [['page', pathToFileURL(pagePath).href, pathToFileURL(leastPath).href]];
if (served) {
  forms.push(['site', `${served}/site/`, `${served}/least.html`]);
}

for (const [engine, programs, variant] of engines) {
  const name = variant ? `${engine} ${variant}` : engine;
  if (!findProgram(programs) || (engine === 'webkit' && !process.env.DISPLAY)) {
    console.log(
      `${name.padEnd(10)} skipped: ${programs[0]} ${engine === 'webkit' ? 'or a display (xvfb-run) ' : ''}missing`,
    );
    continue;
  }
  for (const [form, formUrl, leastUrl] of forms) {
    const browser = await driverFor(engine, { withoutWebAssembly: Boolean(variant) });
    const times = { form: [], least: [] };
    for (let i = 0; i < loads + 1; i += 1) {
      for (const [which, url] of [
        ['form', formUrl],
        ['least', leastUrl],
      ]) {
        await browser.open(url);
        let at = null;
        for (let tries = 0; at === null && tries < 500; tries += 1) {
          at = await browser.evaluate('window.zadania ? window.zadania.firstOutputAt : null');
          if (at === null) await new Promise((resolve) => setTimeout(resolve, 10));
        }
        if (i > 0) times[which].push(at); // the first round warms the caches
      }
    }
    await browser.close();
    const ratio = median(times.form) / median(times.least);
    // Firefox sends every request of a page its service worker controls
    // through the worker (it has no static routes to skip it): the site
    // form's cost of working offline, accepted up to 1.45 there.
    within = within && ratio <= (engine === 'firefox' && form === 'site' ? 1.45 : 1.3);
    console.log(
      `${`${name} (${form})`.padEnd(10)} ${median(times.form).toFixed(0).padStart(9)} ${median(times.least).toFixed(0).padStart(9)} ${ratio.toFixed(2).padStart(7)}`,
    );
  }
}
if (server) {
  server.close();
}
within = within && gzipSync(page, { level: 9 }).length < 350 * 1024;
console.log(
  within
    ? 'all within the goals'
    : mode === 'report'
      ? 'outside a goal (reported, not held to it)'
      : 'OUTSIDE A GOAL',
);
process.exit(within || mode === 'report' ? 0 : 1);
