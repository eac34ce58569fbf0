// The screen: the terminal (xterm.js) and what it shows of the run, kept in
// the order it was written, so that it can be drawn afresh at another width
// with every line wrapped anew.

// Backspace going back over a wrapped line's end (reverse wraparound);
// a full reset, in order after what is still being written, and that.
const REVERSE_WRAPAROUND = '\x1b[?45h';
const FRESH_SCREEN = `\x1bc${REVERSE_WRAPAROUND}`;

let terminal = null; // made once the first program is on its way

// Shows text of the run, and keeps it for a redraw.
export function show(current, text) {
  current.shown.push(text);
  if (terminal !== null) {
    terminal.write(text);
  }
}

// A new run's empty screen, with the focus for its keys.
export function clearForNewRun() {
  if (terminal !== null) {
    terminal.write(FRESH_SCREEN);
    terminal.focus();
  }
}

// The run's screen from the start, after the opening sequence.
function writeShown(shown, opening) {
  terminal.write(opening);
  for (const text of shown) {
    terminal.write(text);
  }
}

function redraw(shown) {
  // Drawn again without announcing it: a screen reader read it once.
  terminal.options.screenReaderMode = false;
  writeShown(shown, FRESH_SCREEN);
  terminal.write('', () => {
    terminal.options.screenReaderMode = true;
  });
}

// Makes the terminal in the element, showing what the current run has
// written so far (`shownNow` gives it), and fits it to the element's size.
export function openTerminal(element, shownNow) {
  // The terminal's own words for a screen reader, in the page's language.
  Terminal.strings.promptLabel = 'Odpowiedz: wpisz liczbe i nacisnij Enter';
  Terminal.strings.tooMuchOutput = 'Za duzo tekstu, by go przeczytac.';
  terminal = new Terminal({
    convertEol: true, // the program writes \n; the screen needs \r\n
    screenReaderMode: true, // a screen reader reads the dialogue
    cursorBlink: true,
    fontSize: 18,
    scrollback: 1000,
  });
  const fit = new FitAddon.FitAddon();
  terminal.loadAddon(fit);
  terminal.open(element);
  writeShown(shownNow(), REVERSE_WRAPAROUND); // a new terminal needs no reset
  fit.fit();
  new ResizeObserver(() => fit.fit()).observe(element);
  // A new width wraps the lines anew, the cursor's and the typed one too.
  let columns = terminal.cols;
  terminal.onResize((size) => {
    if (size.cols !== columns) {
      columns = size.cols;
      redraw(shownNow());
    }
  });
  // Focus on load and on a click or tap, so that a tablet's keyboard comes up.
  terminal.focus();
  element.addEventListener('pointerdown', () => terminal.focus());
  return terminal;
}
