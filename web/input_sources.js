// The input sources: text reaches the line from every source a device has:
// keys, an IME's composition, and text inserted without a key (an on-screen
// keyboard's suggestions, dictation, Android's keyboards, which send keyCode
// 229 and then the text). The page takes text from the terminal's input box
// (beforeinput) itself, and xterm.js only the keys that make no text; all
// of it goes to `input`.

const isShortcut = (event, letter) =>
  (event.ctrlKey || event.metaKey) &&
  !event.altKey &&
  !event.shiftKey &&
  event.key.toLowerCase() === letter;
const makesText = (event) =>
  [...event.key].length === 1 &&
  ((!event.ctrlKey && !event.metaKey && !event.altKey) || event.getModifierState('AltGraph'));

// Text for the line, from an input event of the box: what it inserts,
// or erases ('\x7f'), or null for what is not the line's (a composition's
// text, sent when it ends). A replacement (a keyboard's correction) is of
// the last word, which the line holds and the emptied box does not.
function textOf(event) {
  switch (event.inputType) {
    case 'insertText':
    case 'insertReplacementText':
    case 'insertFromDrop': {
      const text =
        event.data ?? (event.dataTransfer ? event.dataTransfer.getData('text/plain') : '');
      return text.replace(/\r?\n/g, '\r');
    }
    case 'insertLineBreak':
    case 'insertParagraph':
      return '\r';
    case 'deleteContentBackward':
      return '\x7f';
    default:
      return event.isComposing || event.inputType.includes('Composition') ? null : '';
  }
}

export function attachInputSources(terminal, input) {
  const box = terminal.textarea;
  box.setAttribute('aria-describedby', 'keyboard-hint');
  let committedFrom = 0; // where an IME's composition began in the input box
  let commitPending = null; // the timer that takes its committed text

  // An IME's composition is shown by the terminal while it lasts; what it
  // commits is taken here alone, from the input box, once the browser has
  // put it there, and the box emptied (so that a screen reader does not read
  // old keys). A key or a new composition that comes first (Enter right
  // after the commit) takes the committed text before it.
  const takeCommit = () => {
    clearTimeout(commitPending);
    commitPending = null;
    const text = box.value.slice(committedFrom);
    box.value = '';
    input(text);
  };
  const send = (data, replacing = false) => {
    if (commitPending !== null) {
      takeCommit();
    }
    input(data, replacing);
  };

  // A key that on-screen keyboards do not have (Esc, Tab, an arrow, a
  // function key, a shortcut): a keyboard is there, and the hint of how to
  // leave the terminal by it is shown, on a touch screen too (page.css).
  window.addEventListener(
    'keydown',
    (event) => {
      if (
        /^(Escape|Tab|Arrow|F\d|Home|End|Page)/.test(event.key) ||
        event.ctrlKey ||
        event.metaKey
      ) {
        document.documentElement.classList.add('keyboard-seen');
      }
    },
    true,
  );

  let afterEscape = false;
  terminal.attachCustomKeyEventHandler((event) => {
    if (event.type === 'keypress') {
      return false; // the text comes from the input box
    }
    if (event.type !== 'keydown') {
      return true;
    }
    const escaped = afterEscape;
    afterEscape = event.key === 'Escape';
    if (event.isComposing || event.keyCode === 229) {
      return false; // the IME's or the on-screen keyboard's: its text follows
    }
    if (event.key === 'Tab' && escaped) {
      return false; // Esc, then Tab: the browser moves the focus on
    }
    if (makesText(event)) {
      return false; // the browser puts it into the input box
    }
    if (event.key === 'Enter' || event.key === 'Backspace') {
      event.preventDefault(); // not into the input box too
      send(event.key === 'Enter' ? '\r' : '\x7f');
      return false;
    }
    if (isShortcut(event, 'v')) {
      return false; // the browser pastes; the terminal takes the paste
    }
    if (isShortcut(event, 'c') && terminal.hasSelection()) {
      // The selection is copied at the key; the run goes on. A copy is of
      // what is selected: the terminal's selection is put into the input
      // box, selected, and the copy made here, at once. Where the page may
      // not copy (a browser whose settings refuse a page's copy command),
      // the key is left to the browser, which may copy as late as the key's
      // keypress: the box is emptied when the key is up, not by a timer,
      // which on a busy machine can run before that, leaving nothing
      // selected to copy.
      box.value = terminal.getSelection();
      box.select();
      if (document.execCommand('copy')) {
        event.preventDefault(); // copied once, not again by the browser
        box.value = '';
      } else {
        box.addEventListener(
          'keyup',
          () => {
            box.value = '';
          },
          { once: true },
        );
      }
      return false;
    }
    return true;
  });
  // An input that can be cancelled is taken before it changes the box, so
  // the box stays empty; one that cannot (or that comes without a
  // beforeinput, as execCommand's) is taken after, and the box emptied.
  // Both are taken on their way down to the box, before the terminal's own
  // listeners there, which then do not see them.
  window.addEventListener(
    'beforeinput',
    (event) => {
      const text = event.target === box ? textOf(event) : null;
      if (text !== null && event.cancelable) {
        event.preventDefault();
        event.stopPropagation();
        send(text, event.inputType === 'insertReplacementText');
      }
    },
    true,
  );
  window.addEventListener(
    'input',
    (event) => {
      const text = event.target === box ? textOf(event) : null;
      if (text !== null) {
        box.value = '';
        event.stopPropagation();
        send(text, event.inputType === 'insertReplacementText');
      }
    },
    true,
  );
  // These run before the terminal's own listeners.
  terminal.element.addEventListener(
    'compositionstart',
    () => {
      if (commitPending !== null) {
        takeCommit(); // the last one's, before this one changes the box
      }
      committedFrom = box.value.length;
    },
    true,
  );
  terminal.element.addEventListener(
    'compositionend',
    (event) => {
      // Not the terminal's too: it would read the box later, when the next
      // composition may have begun in it. Its view of the composition goes.
      event.stopPropagation();
      terminal.element.querySelector('.composition-view')?.classList.remove('active');
      commitPending = setTimeout(takeCommit, 0);
    },
    true,
  );
  terminal.onData((data) => send(data));
}
