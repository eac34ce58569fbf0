// Writes the web edition's page: one self-contained index.html holding the
// terminal's code and styles, the program (Emscripten's single-file build)
// and the page's own script, so that nothing is loaded from anywhere else.
// Usage: node build-page.mjs PROGRAM_JS OUTPUT_HTML VERSION
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const [programPath, outputPath, version] = process.argv.slice(2);
if (!programPath || !outputPath || !version) {
  console.error('usage: node build-page.mjs PROGRAM_JS OUTPUT_HTML VERSION');
  process.exit(2);
}
const read = (path) => readFileSync(path, 'utf8');
const modules = join(here, 'node_modules');
// A script's text must not end its <script> element early.
const script = (text) => text.replace(/<\/(script)/gi, '<\\/$1');
const parts = {
  VERSION: version,
  XTERM_CSS: read(join(modules, '@xterm/xterm/css/xterm.css')),
  PAGE_CSS: read(join(here, 'page.css')),
  XTERM_JS: script(read(join(modules, '@xterm/xterm/lib/xterm.js'))),
  FIT_JS: script(read(join(modules, '@xterm/addon-fit/lib/addon-fit.js'))),
  PROGRAM_JS: script(read(programPath)),
  PAGE_JS: script(read(join(here, 'page.js'))),
};
const page = read(join(here, 'page.html')).replace(/@([A-Z_]+)@/g, (placeholder, name) => {
  if (!(name in parts)) {
    throw new Error(`page.html: unknown placeholder ${placeholder}`);
  }
  return parts[name];
});
// Source map comments would make a browser's tools ask for files that are not there.
writeFileSync(outputPath, page.replace(/^\/\/# sourceMappingURL=.*$/gm, ''));
