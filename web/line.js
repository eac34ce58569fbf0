// The line discipline, as a terminal in its usual line mode has it: typed
// characters are shown, Backspace erases the last one, Enter sends the line,
// Ctrl-D on an empty line ends the input and Ctrl-C ends the run.
import { show } from './screen.js';
import { addToTranscript } from './transcript.js';

const encoder = new TextEncoder();

// The cells a character takes on the screen, as the terminal (xterm.js, its
// Unicode 6 widths) draws it: none for a combining mark or a joiner, two for
// the wide East Asian ones, one for the others, emoji among them.
function cellsOfCodePoint(character) {
  const code = character.codePointAt(0);
  if (/[\p{Mn}\p{Me}\u200b-\u200f\u2060]/u.test(character)) {
    return 0;
  }
  const wide =
    (code >= 0x1100 && code <= 0x115f) ||
    (code >= 0x2e80 && code <= 0xa4cf) ||
    (code >= 0xac00 && code <= 0xd7a3) ||
    (code >= 0xf900 && code <= 0xfaff) ||
    (code >= 0xfe30 && code <= 0xfe4f) ||
    (code >= 0xff00 && code <= 0xff60) ||
    (code >= 0xffe0 && code <= 0xffe6) ||
    (code >= 0x20000 && code <= 0x3fffd);
  return wide ? 2 : 1;
}

// What Backspace erases: the last grapheme (a letter with its marks, an
// emoji with its modifiers), on the screen and in the line alike.
const graphemes = new Intl.Segmenter(undefined, { granularity: 'grapheme' });
function lastGrapheme(text) {
  let last = '';
  for (const { segment } of graphemes.segment(text)) {
    last = segment;
  }
  return last;
}

function erase(current, text) {
  current.line = current.line.slice(0, current.line.length - text.length);
  const cells = [...text].reduce((sum, character) => sum + cellsOfCodePoint(character), 0);
  if (cells > 0) {
    show(current, '\b'.repeat(cells) + '\x1b[K');
  }
}

// Text that replaces the last word of the line (a keyboard's correction of
// it): the word is erased, and the text typed in its place.
export function replaceLastWord(current, text) {
  const word = current.line.match(/[^ \t]*$/)[0];
  erase(current, word);
  return type(current, text);
}

// Typed text, as a terminal's line discipline takes it: all of it is
// shown first, as it arrives, and the lines it completes wait in the run's
// `typed` bytes for the program to read, so that nothing of a long paste
// is shown inside or after the answer. True when Ctrl-C ends the run.
export function type(current, data) {
  if (data.startsWith('\x1b')) {
    return false; // an arrow or function key: no line editing here
  }
  for (const character of data) {
    if (character === '\r' || character === '\n') {
      show(current, '\r\n');
      addToTranscript(`${current.line}\n`);
      current.typed.push(...encoder.encode(current.line + '\n'));
      current.line = '';
    } else if (character === '\x7f' || character === '\b') {
      erase(current, lastGrapheme(current.line));
    } else if (character === '\x03') {
      show(current, '^C');
      addToTranscript('^C');
      return true;
    } else if (character === '\x04') {
      if (current.line.length === 0) {
        current.endOfInput = true;
      } else {
        current.typed.push(...encoder.encode(current.line));
        current.line = '';
      }
    } else if (character >= ' ' || character === '\t') {
      current.line += character;
      show(current, character);
    }
  }
  return false;
}
