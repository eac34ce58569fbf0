// What a screen reader reads: the dialogue line by line, each line once,
// as soon as it is written or sent (the program's output and each line the
// pupil sends), in a log of the page's own. The terminal's rows are hidden
// from assistive technology, and its own reading of them, which gave every
// line twice (its rows and its live region), is off.

let open = null; // the line being written, not yet ended

function newLine() {
  open = document.createElement('div');
  document.getElementById('transcript').appendChild(open);
}

export function clearTranscript() {
  document.getElementById('transcript').replaceChildren();
  open = null;
}

// Text as the dialogue has it: a newline ends a line, carriage returns are
// the terminal's.
export function addToTranscript(text) {
  for (const piece of text.replace(/\r/g, '').split(/(\n)/)) {
    if (piece === '\n') {
      if (open === null) {
        newLine(); // an empty line
      }
      open = null;
    } else if (piece !== '') {
      if (open === null) {
        newLine();
      }
      open.textContent += piece;
    }
  }
}
