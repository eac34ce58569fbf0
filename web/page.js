// The web edition's page: a terminal (xterm.js) in its usual line mode in
// front of the program (built by Emscripten). The build puts the page's
// modules together into one script, in this order: the program's loading
// (loading.js), the screen reader's log (transcript.js), the screen
// (screen.js), the line discipline (line.js), the run's life (run.js), the
// input sources (input_sources.js) and this page, which starts them. After
// the end any input or the button starts a new run with a fresh program.
// window.zadania tells the page's state to the browser tests.
import { attachInputSources } from './input_sources.js';
import { input, noteFirstOutput, pageInterface, shownSoFar, startAgain, startRun } from './run.js';
import { openTerminal } from './screen.js';

const screen = document.getElementById('terminal');

// The page's script comes before the terminal's (xterm.js), and the first
// program is made at once, so that the browser loads and compiles it while
// it reads the terminal's script; the terminal is made once the whole page
// is read, and shows what the program has written by then.
startRun();
let terminal = null;
function openScreen() {
  terminal = openTerminal(screen, shownSoFar);
  attachInputSources(terminal, input);
  noteFirstOutput();
}
if (document.readyState === 'loading') {
  document.addEventListener('DOMContentLoaded', openScreen, { once: true });
} else {
  openScreen();
}
document.getElementById('again').addEventListener('click', startAgain);

// The site form keeps the edition for use offline (its service worker);
// the one-file page, opened from a folder, needs none.
const worker = document.documentElement.dataset.serviceWorker;
if (worker && 'serviceWorker' in navigator && location.protocol.startsWith('http')) {
  navigator.serviceWorker.register(worker).catch(() => {});
}

// For the browser tests: the terminal's screen as text, line by line, and
// as the lines were written (wrapped rows joined).
const rows = () => {
  const buffer = terminal.buffer.active;
  const all = [];
  for (let i = 0; i < buffer.length; i += 1) {
    const row = buffer.getLine(i);
    all.push({ text: row.translateToString(true), wrapped: row.isWrapped });
  }
  return all;
};
window.zadania = pageInterface({
  size: () => [terminal.cols, terminal.rows, screen.clientWidth, screen.clientHeight],
  screen: () =>
    rows()
      .map((row) => row.text)
      .join('\n')
      .replace(/\n+$/, ''),
  lines: () => {
    const lines = [];
    for (const row of rows()) {
      if (row.wrapped && lines.length > 0) {
        lines[lines.length - 1] += row.text;
      } else {
        lines.push(row.text);
      }
    }
    return lines.join('\n').replace(/\n+$/, '');
  },
  inputBox: () => terminal.textarea.value,
  select: (column, row, length) => terminal.select(column, row, length),
  selection: () => terminal.getSelection(),
});
