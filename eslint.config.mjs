// ESLint for the web edition's JavaScript: the page's modules (ES modules in
// a browser, which the build puts together into one script), the Emscripten
// library (read by emcc), and the tests, build script and benchmark (ES
// modules under Node.js). Run from
// the project's root: node_modules/.bin/eslint --config eslint.config.mjs ...
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    files: [
      'web/loading.js',
      'web/transcript.js',
      'web/screen.js',
      'web/line.js',
      'web/run.js',
      'web/input_sources.js',
      'web/page.js',
    ],
    languageOptions: {
      sourceType: 'module',
      globals: { ...globals.browser, Terminal: 'readonly', FitAddon: 'readonly' },
    },
  },
  {
    files: ['web/service_worker.js'],
    languageOptions: {
      sourceType: 'script',
      // The cache's name and the files, written before it by the build.
      globals: { ...globals.serviceworker, CACHE: 'readonly', FILES: 'readonly' },
    },
  },
  {
    files: ['web/terminal_io.js'],
    languageOptions: {
      sourceType: 'script',
      globals: {
        mergeInto: 'readonly',
        LibraryManager: 'readonly',
        Asyncify: 'readonly',
        Module: 'readonly',
        HEAP32: 'readonly',
        HEAPU8: 'readonly',
      },
    },
    // A system call keeps its arguments, used or not: Emscripten reads them.
    rules: { 'no-unused-vars': ['error', { args: 'none' }] },
  },
  {
    files: ['*.mjs', 'web/*.mjs', 'tests/web/**/*.mjs', 'bench/web/*.mjs'],
    languageOptions: { sourceType: 'module', globals: { ...globals.node } },
  },
];
