// Writes the web edition's two forms. The page: one self-contained index.html holding the
// terminal's code and styles, the program (Emscripten's single-file build),
// the same program without WebAssembly (kept as text until a browser needs
// it) and the page's own script, so that nothing is loaded from anywhere
// else. Writes, and prints, the Content-Security-Policy under which a web
// site can serve the page: each of its scripts by hash, WebAssembly
// allowed, inline styles allowed (xterm.js makes its style elements as it
// runs), the program's own bytes read from its data: address, nothing else.
// The site form: the same page as files of their own in SITE_DIR, for a
// web site whose policy allows scripts and styles from the site alone
// ('self') and nothing inline, with the program's WebAssembly in a file of
// its own (SITE_PROGRAM_JS and its .wasm, which the build puts there with
// the icons), a manifest for the home screen and a service worker that
// keeps the whole edition for use offline.
// Usage: node build-page.mjs PROGRAM_JS PROGRAM_WITHOUT_WEBASSEMBLY_JS OUTPUT_HTML OUTPUT_POLICY
//        VERSION SITE_PROGRAM_JS SITE_DIR
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const [
  programPath,
  withoutWebAssemblyPath,
  outputPath,
  policyPath,
  version,
  siteProgramPath,
  siteDir,
] = process.argv.slice(2);
if (!siteDir) {
  console.error(
    'usage: node build-page.mjs PROGRAM_JS PROGRAM_WITHOUT_WEBASSEMBLY_JS OUTPUT_HTML OUTPUT_POLICY VERSION SITE_PROGRAM_JS SITE_DIR',
  );
  process.exit(2);
}
const read = (path) => readFileSync(path, 'utf8');
const modules = join(here, '..', 'node_modules');
// A script's text must not end its <script> element early; source map
// comments would make a browser's tools ask for files that are not there.
// Every character beyond ASCII is written as its escape (\uXXXX, the
// same character in a string, a regular expression or a comment), so that
// the page's bytes, and its scripts' hashes, are the same whatever charset
// a web server labels the page with.
const script = (text) =>
  text
    .replace(/<\/(script)/gi, '<\\/$1')
    .replace(/^\/\/# sourceMappingURL=.*$/gm, '')
    .replace(/[^\0-\x7f]/g, (unit) => `\\u${unit.charCodeAt(0).toString(16).padStart(4, '0')}`);
// The page's own script: its modules (ES modules, each importing what it
// uses from those before it), put together in one function, in this order,
// each in a function of its own that gives its exports to the ones after.
const pageModules = ['loading', 'transcript', 'screen', 'line', 'run', 'input_sources', 'page'];
const pageScript = pageModules
  .map((name, index) => {
    const file = `${name}.js`;
    const text = read(join(here, file));
    const exported = [...text.matchAll(/^export (?:function|const|let|class) (\w+)/gm)].map(
      ([, declared]) => declared,
    );
    const body = text
      .replace(/^import \{([^}]*)\} from '\.\/([a-z_]+)\.js';$/gm, (line, names, from) => {
        if (!pageModules.slice(0, index).includes(from)) {
          throw new Error(`${file}: imports ${from}.js, which does not come before it`);
        }
        return `const {${names}} = modules.${from};`;
      })
      .replace(/^export (?=function|const|let|class)/gm, '');
    if (/^(import|export)\b/m.test(body)) {
      throw new Error(
        `${file}: only "import { ... } from './module.js'" on one line and exported declarations are put together`,
      );
    }
    return `// web/${file}\nmodules.${name} = (() => {\n${body}\nreturn { ${exported.join(', ')} };\n})();\n`;
  })
  .join('\n');
// xterm.js and its fit add-on from their ES module builds (smaller, and so
// read faster than their UMD builds), each made a classic script that
// defines one global, the class it exports: Terminal and FitAddon.
const classicScript = (path) => {
  const text = read(path).replace(/^\/\/# sourceMappingURL=.*$/gm, '');
  const ending = /export\{(\w+) as (\w+)\};\s*$/.exec(text);
  if (ending === null || /(^|[;\n])import\s*[{*"'\w]|\bimport\.meta\b/.test(text)) {
    throw new Error(`${path}: not an ES module of one export and no imports`);
  }
  const [, local, exported] = ending;
  return `var ${exported} = (function () {\n'use strict';\n${text.slice(0, ending.index)}\nreturn ${local};\n})();\n`;
};
const parts = {
  VERSION: version,
  XTERM_CSS: read(join(modules, '@xterm/xterm/css/xterm.css')),
  PAGE_CSS: read(join(here, 'page.css')),
  XTERM_JS: script(classicScript(join(modules, '@xterm/xterm/lib/xterm.mjs'))),
  FIT_JS: script(classicScript(join(modules, '@xterm/addon-fit/lib/addon-fit.mjs'))),
  PROGRAM_JS: script(read(programPath)),
  // Kept gzipped, in base64: the browser reads the page faster for it, and
  // unpacks the program only where it runs it.
  PROGRAM_WITHOUT_WEBASSEMBLY_JS: gzipSync(read(withoutWebAssemblyPath), { level: 9 }).toString(
    'base64',
  ),
  PAGE_JS: script(`(function () {\n'use strict';\nconst modules = {};\n${pageScript}})();\n`),
  // The program's icon, the same drawing as the installed program's.
  ICON_URL: `data:image/svg+xml;base64,${Buffer.from(
    read(join(here, '..', 'packaging', 'icon', 'zadania.svg')),
  ).toString('base64')}`,
};
// The loading text says what a site must allow for the page to start; the
// site form's files must also come with their types, which a browser told
// not to guess (X-Content-Type-Options: nosniff) does not run otherwise.
const body = read(join(here, 'body.html'));
parts.BODY = body.replace('@SERVED_TYPES@', '');
const siteBody = body.replace(
  '@SERVED_TYPES@',
  ' Serwer musi tez podawac pliki .js z typem text/javascript, a pliki .wasm z typem ' +
    'application/wasm (naglowek Content-Type).',
);
const filled = (template, withParts = parts) =>
  read(join(here, template)).replace(/@([A-Z_]+)@/g, (placeholder, name) => {
    if (!(name in withParts)) {
      throw new Error(`${template}: unknown placeholder ${placeholder}`);
    }
    return withParts[name];
  });
const page = filled('page.html');
writeFileSync(outputPath, page);

// Each script the page runs: its own elements, and the program without
// WebAssembly as the page unpacks it into a script of its own.
const sha256 = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
const hashes = [...page.matchAll(/<script>([\s\S]*?)<\/script>/g)].map(([, text]) => sha256(text));
hashes.push(sha256(read(withoutWebAssemblyPath)));
// connect-src data: lets Emscripten's runtime read the program's own bytes
// from the data: address it keeps them at.
const policy =
  `default-src 'none'; script-src ${hashes.join(' ')} 'wasm-unsafe-eval'; ` +
  `style-src 'unsafe-inline'; img-src data:; connect-src data:`;
writeFileSync(policyPath, `${policy}\n`);
console.log(`Content-Security-Policy: ${policy}`);

// The site form's files, each script ASCII as the page's. Each is loaded by
// an address that carries its content's hash (its name and ?v= the first
// 16 hex digits of its SHA-256), so that no cache between the site and the
// pupil (a CDN that keeps scripts a day, whatever the site says) can give
// an older file for a newer page: a new version's files are new addresses.
// The icons (which the build put in the folder) come first, then the
// manifest that names them, then the page that names them all.
const icon = read(join(here, '..', 'packaging', 'icon', 'zadania.svg'));
const siteFiles = {
  'zadania.css': `${parts.XTERM_CSS}\n${parts.PAGE_CSS}`,
  'terminal.js': `${parts.XTERM_JS}\n${parts.FIT_JS}`,
  'zadania.js': script(read(siteProgramPath)),
  'zadania-without-webassembly.js': script(read(withoutWebAssemblyPath)),
  'page.js': parts.PAGE_JS,
  'icon.svg': icon,
  // What a site sends with the site form: its own files, nothing inline,
  // WebAssembly allowed (without it the program runs as JavaScript).
  'content-security-policy.txt': "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'\n",
};
for (const [name, text] of Object.entries(siteFiles)) {
  writeFileSync(join(siteDir, name), text);
}
const sha256Of = (name) =>
  createHash('sha256')
    .update(readFileSync(join(siteDir, name)))
    .digest('hex');
const addressOf = (name) => `${name}?v=${sha256Of(name).slice(0, 16)}`;
writeFileSync(
  join(siteDir, 'manifest.webmanifest'),
  `${JSON.stringify(
    {
      name: 'zadania: cwiczenia szkolne',
      short_name: 'zadania',
      lang: 'pl',
      start_url: './',
      scope: './',
      display: 'standalone',
      background_color: '#000000',
      theme_color: '#000000',
      icons: [
        { src: addressOf('icon-192.png'), sizes: '192x192', type: 'image/png' },
        { src: addressOf('icon-512.png'), sizes: '512x512', type: 'image/png' },
        { src: addressOf('icon.svg'), sizes: 'any', type: 'image/svg+xml' },
      ],
    },
    null,
    2,
  )}\n`,
);
// The page names the files it loads by their addresses, and tells its
// script those of the files the script loads (the WebAssembly, the
// JavaScript build).
const loadedByScript = Object.fromEntries(
  ['zadania.wasm', 'zadania-without-webassembly.js'].map((name) => [name, addressOf(name)]),
);
writeFileSync(
  join(siteDir, 'index.html'),
  filled('site.html', {
    ...parts,
    BODY: siteBody,
    SITE_FILES_JSON: JSON.stringify(loadedByScript),
  }).replace(/@URL_([a-z0-9.-]+)@/g, (placeholder, name) => addressOf(name)),
);
// The service worker keeps every file of the folder by its address, with
// its SHA-256, which its install checks every file it fetched against: a
// file of another version (a cache's) fails the install, and the version
// in use stays. Its cache's name changes with any file.
const kept = readdirSync(siteDir)
  .filter(
    (name) => !['index.html', 'service_worker.js', 'content-security-policy.txt'].includes(name),
  )
  .sort();
const files = [
  { url: './', sha256: sha256Of('index.html') },
  ...kept.map((name) => ({ url: addressOf(name), sha256: sha256Of(name) })),
];
const contents = createHash('sha256');
for (const file of files) {
  contents.update(file.url).update(file.sha256);
}
writeFileSync(
  join(siteDir, 'service_worker.js'),
  `const CACHE = 'zadania-${version}-${contents.digest('hex').slice(0, 16)}';\n` +
    `const FILES = ${JSON.stringify(files)};\n` +
    read(join(here, 'service_worker.js')),
);
