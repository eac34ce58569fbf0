// The web edition's page: a terminal (xterm.js) in its usual line mode in
// front of the program (built by Emscripten). The build puts the page's
// modules together into one script, in this order: the program's loading
// (loading.js), the screen (screen.js), the line discipline (line.js), the
// run's life (run.js), the input sources (input_sources.js) and this page,
// which starts them. After the end any input or the button starts a new run
// with a fresh program. window.zadania tells the page's state to the
// browser tests.
import { attachInputSources } from './input_sources.js';
import { currentRun, deliver, input, noteFirstOutput, startRun, state } from './run.js';
import { openTerminal } from './screen.js';

window.zadania = state;
const screen = document.getElementById('terminal');

// The page's script comes before the terminal's (xterm.js), and the first
// program is made at once, so that the browser loads and compiles it while
// it reads the terminal's script; the terminal is made once the whole page
// is read, and shows what the program has written by then.
startRun();
let terminal = null;
function openScreen() {
  terminal = openTerminal(screen, () => currentRun().shown);
  attachInputSources(terminal, input);
  noteFirstOutput();
}
if (document.readyState === 'loading') {
  document.addEventListener('DOMContentLoaded', openScreen, { once: true });
} else {
  openScreen();
}
document.getElementById('again').addEventListener('click', () => {
  if (state.ended) {
    startRun();
  }
});

// The site form keeps the edition for use offline (its service worker);
// the one-file page, opened from a folder, needs none.
const worker = document.documentElement.dataset.serviceWorker;
if (worker && 'serviceWorker' in navigator && location.protocol.startsWith('http')) {
  navigator.serviceWorker.register(worker).catch(() => {});
}

// For the browser tests: the terminal's screen as text, line by line, and
// as the lines were written (wrapped rows joined).
state.size = () => [terminal.cols, terminal.rows, screen.clientWidth, screen.clientHeight];
const rows = () => {
  const buffer = terminal.buffer.active;
  const all = [];
  for (let i = 0; i < buffer.length; i += 1) {
    const row = buffer.getLine(i);
    all.push({ text: row.translateToString(true), wrapped: row.isWrapped });
  }
  return all;
};
state.screen = () =>
  rows()
    .map((row) => row.text)
    .join('\n')
    .replace(/\n+$/, '');
state.lines = () => {
  const lines = [];
  for (const row of rows()) {
    if (row.wrapped && lines.length > 0) {
      lines[lines.length - 1] += row.text;
    } else {
      lines.push(row.text);
    }
  }
  return lines.join('\n').replace(/\n+$/, '');
};
state.inputBox = () => terminal.textarea.value;
state.select = (column, row, length) => terminal.select(column, row, length);
state.selection = () => terminal.getSelection();
// For the browser tests: the run's standard input as a pipe that holds
// these bytes (char codes 0 to 255) and then ends, as `printf ... | zadania`
// gives them; typing is tested through the keyboard.
state.pipe = (text) => {
  const current = currentRun();
  current.typed.push(...Array.from(text, (character) => character.charCodeAt(0) & 0xff));
  current.endOfInput = true;
  deliver(current);
};
