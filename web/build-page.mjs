// Writes the web edition's page: one self-contained index.html holding the
// terminal's code and styles, the program (Emscripten's single-file build),
// the same program without WebAssembly (kept as text until a browser needs
// it) and the page's own script, so that nothing is loaded from anywhere
// else. Writes, and prints, the Content-Security-Policy under which a web
// site can serve the page: each of its scripts by hash, WebAssembly
// allowed, inline styles allowed (xterm.js makes its style elements as it
// runs), the program's own bytes read from its data: address, nothing else.
// Usage: node build-page.mjs PROGRAM_JS PROGRAM_WITHOUT_WEBASSEMBLY_JS OUTPUT_HTML OUTPUT_POLICY VERSION
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const [programPath, withoutWebAssemblyPath, outputPath, policyPath, version] =
  process.argv.slice(2);
if (!programPath || !withoutWebAssemblyPath || !outputPath || !policyPath || !version) {
  console.error(
    'usage: node build-page.mjs PROGRAM_JS PROGRAM_WITHOUT_WEBASSEMBLY_JS OUTPUT_HTML OUTPUT_POLICY VERSION',
  );
  process.exit(2);
}
const read = (path) => readFileSync(path, 'utf8');
const modules = join(here, 'node_modules');
// A script's text must not end its <script> element early; source map
// comments would make a browser's tools ask for files that are not there.
const script = (text) =>
  text.replace(/<\/(script)/gi, '<\\/$1').replace(/^\/\/# sourceMappingURL=.*$/gm, '');
const parts = {
  VERSION: version,
  XTERM_CSS: read(join(modules, '@xterm/xterm/css/xterm.css')),
  PAGE_CSS: read(join(here, 'page.css')),
  XTERM_JS: script(read(join(modules, '@xterm/xterm/lib/xterm.js'))),
  FIT_JS: script(read(join(modules, '@xterm/addon-fit/lib/addon-fit.js'))),
  PROGRAM_JS: script(read(programPath)),
  // Kept gzipped, in base64: the browser reads the page faster for it, and
  // unpacks the program only where it runs it.
  PROGRAM_WITHOUT_WEBASSEMBLY_JS: gzipSync(read(withoutWebAssemblyPath), { level: 9 }).toString(
    'base64',
  ),
  PAGE_JS: script(read(join(here, 'page.js'))),
  // The program's icon, the same drawing as the installed program's.
  ICON_URL: `data:image/svg+xml;base64,${Buffer.from(
    read(join(here, '..', 'packaging', 'icon', 'zadania.svg')),
  ).toString('base64')}`,
};
const page = read(join(here, 'page.html')).replace(/@([A-Z_]+)@/g, (placeholder, name) => {
  if (!(name in parts)) {
    throw new Error(`page.html: unknown placeholder ${placeholder}`);
  }
  return parts[name];
});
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
