// The screen: the terminal (xterm.js) and what it shows of the run, kept in
// the order it was written, so that it can be drawn afresh at another width
// with every line wrapped anew.

// Backspace going back over a wrapped line's end (reverse wraparound);
// a full reset, in order after what is still being written, and that.
const REVERSE_WRAPAROUND = '\x1b[?45h';
const FRESH_SCREEN = `\x1bc${REVERSE_WRAPAROUND}`;

let terminal = null; // made once the first program is on its way

// xterm.js styles its rows, colours and cursor with <style> elements of its
// own, which a site's policy may refuse (style-src without
// 'unsafe-inline'). Once a style is refused, every such element's rules are
// given to the document through the CSS object model as well, which the
// policy does not govern, and kept up with their changes.
let mirrored = null; // each style element's sheet, once a style is refused
function mirrorStyles() {
  for (const style of document.querySelectorAll('style')) {
    let sheet = mirrored.get(style);
    if (sheet === undefined) {
      sheet = new CSSStyleSheet();
      mirrored.set(style, sheet);
      document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
      new MutationObserver(mirrorStyles).observe(style, {
        childList: true,
        characterData: true,
        subtree: true,
      });
    }
    sheet.replaceSync(style.textContent);
  }
}
document.addEventListener('securitypolicyviolation', (event) => {
  if (mirrored === null && event.violatedDirective.startsWith('style-src')) {
    mirrored = new Map();
    mirrorStyles();
    new MutationObserver((changes) => {
      if (
        changes.some((change) => [...change.addedNodes].some((node) => node.nodeName === 'STYLE'))
      ) {
        mirrorStyles();
      }
    }).observe(document.documentElement, { childList: true, subtree: true });
  }
});

// The size that fits the element, unless it cannot be measured: the
// terminal is never made larger than any screen could show (a size
// measured without styles would otherwise grow it without end).
function fitTo(fit) {
  const size = fit.proposeDimensions();
  if (
    size !== undefined &&
    size.cols > 0 &&
    size.rows > 0 &&
    size.cols <= 1000 &&
    size.rows <= 500 &&
    (size.cols !== terminal.cols || size.rows !== terminal.rows)
  ) {
    terminal.resize(size.cols, size.rows);
  }
}

// Whether the terminal is on the page yet: the program may start writing
// before it is (page.js).
export function terminalOpen() {
  return terminal !== null;
}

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
  writeShown(shown, FRESH_SCREEN);
}

// The terminal's text as large as the page's own: 18 px where the
// browser's text size is the usual 16, larger where a pupil has made the
// text larger in the browser's settings (not only by zooming).
function pageFontSize() {
  const root = parseFloat(getComputedStyle(document.documentElement).fontSize);
  return Number.isFinite(root) && root > 0 ? root * 1.125 : 18;
}

// No blinking cursor where the system asks for less motion.
const lessMotion = matchMedia('(prefers-reduced-motion: reduce)');

// Makes the terminal in the element, showing what the current run has
// written so far (`shownNow` gives it), and fits it to the element's size.
export function openTerminal(element, shownNow) {
  // The input box's name, in the page's language.
  Terminal.strings.promptLabel = 'Odpowiedz: wpisz liczbe i nacisnij Enter';
  terminal = new Terminal({
    convertEol: true, // the program writes \n; the screen needs \r\n
    screenReaderMode: false, // a screen reader reads the page's log (transcript.js)
    cursorBlink: !lessMotion.matches,
    fontSize: pageFontSize(),
    scrollback: 1000,
  });
  const fit = new FitAddon();
  terminal.loadAddon(fit);
  terminal.open(element);
  writeShown(shownNow(), REVERSE_WRAPAROUND); // a new terminal needs no reset
  fitTo(fit);
  // A new text size in the browser's settings changes the element's
  // margins too, so it is followed here.
  new ResizeObserver(() => {
    if (terminal.options.fontSize !== pageFontSize()) {
      terminal.options.fontSize = pageFontSize();
    }
    fitTo(fit);
  }).observe(element);
  lessMotion.addEventListener('change', () => {
    terminal.options.cursorBlink = !lessMotion.matches;
  });
  // A new width wraps the lines anew, the cursor's and the typed one too.
  let columns = terminal.cols;
  terminal.onResize((size) => {
    if (size.cols !== columns) {
      columns = size.cols;
      redraw(shownNow());
    }
  });
  // Focus on load and on a click or tap, so that a tablet's keyboard comes
  // up; in another page's frame (a learning platform's) only on a click or
  // a tap, so that a field of that page keeps the focus it took.
  if (window.self === window.top) {
    terminal.focus();
  }
  element.addEventListener('pointerdown', () => terminal.focus());
  return terminal;
}
