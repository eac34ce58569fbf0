// The web edition's page: a terminal (xterm.js) in its usual line mode in
// front of the program (built by Emscripten). Typed characters are shown,
// Backspace erases the last one, Enter sends the line, Ctrl-D on an empty
// line ends the input and Ctrl-C ends the run; the final key wait takes the
// next input, unshown, and drops what was typed before it. After the end any
// input or the button starts a new run with a fresh program.
//
// Text reaches the line from every source a device has: keys, an IME's
// composition, and text inserted without a key (an on-screen keyboard's
// suggestions, dictation, Android's keyboards, which send keyCode 229 and
// then the text). The page takes text from the terminal's input box
// (beforeinput) itself, and xterm.js only the keys that make no text.
//
// window.zadania tells the page's state to the browser tests.
(function () {
  'use strict';

  const ENDED = '\r\n\r\n[Koniec programu. Nacisnij klawisz, aby zaczac od nowa.]';
  const CRASHED = '\r\n\r\n[Blad programu. Nacisnij klawisz, aby zaczac od nowa.]';
  const CANNOT_START =
    '\r\n[Ta przegladarka nie moze uruchomic programu. Sprobuj innej przegladarki.]';
  // Backspace going back over a wrapped line's end (reverse wraparound);
  // a full reset, in order after what is still being written, and that.
  const REVERSE_WRAPAROUND = '\x1b[?45h';
  const FRESH_SCREEN = `\x1bc${REVERSE_WRAPAROUND}`;
  const encoder = new TextEncoder();
  const screen = document.getElementById('terminal');
  const again = document.getElementById('again');

  const state = (window.zadania = {
    runs: 0,
    output: '', // every byte the program wrote, as a string of char codes
    status: null, // the run's exit status once it has ended
    ended: false,
    waiting: '', // what the program waits for: 'line', 'key' or ''
    error: '', // why the run failed, as the browser says it
    engine: '', // 'webassembly', or 'javascript' where WebAssembly cannot be used
    firstOutputAt: null, // ms from the navigation to the first prompt
  });

  let run = null;
  let terminal = null; // made once the first program is on its way
  let makeProgram = null;
  let committedFrom = 0; // where an IME's composition began in the input box
  let commitPending = null; // the timer that takes its committed text

  // A browser that may not run WebAssembly has no WebAssembly object: V8
  // without its JIT (as a browser policy that blocks the JIT runs it),
  // Firefox with it turned off, Safari's Lockdown Mode. (Compiling a module
  // to find out would cost the start a few milliseconds.)
  function webAssemblyWorks() {
    const empty = new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]);
    return typeof WebAssembly === 'object' && WebAssembly.validate(empty);
  }

  // The program's maker: the WebAssembly build, or the same program in
  // plain JavaScript, which the page holds gzipped after this script (so
  // that the usual start does not wait for it) and unpacks and runs only
  // here, once the page is read.
  function programMaker() {
    if (makeProgram === null) {
      if (webAssemblyWorks()) {
        state.engine = 'webassembly';
        makeProgram = window.createZadania;
      } else {
        state.engine = 'javascript';
        const parsed = new Promise((resolve) => {
          if (document.readyState === 'loading') {
            document.addEventListener('DOMContentLoaded', resolve);
          } else {
            resolve();
          }
        });
        const made = parsed
          .then(() => {
            const packed = document.getElementById('program-without-webassembly').textContent;
            const bytes = Uint8Array.from(atob(packed), (character) => character.charCodeAt(0));
            const unpacked = new Blob([bytes])
              .stream()
              .pipeThrough(new DecompressionStream('gzip'));
            return new Response(unpacked).text();
          })
          .then((source) => {
            const program = document.createElement('script');
            program.textContent = source;
            document.head.appendChild(program);
            return window.createZadaniaWithoutWebAssembly;
          });
        makeProgram = (settings) => made.then((create) => create(settings));
      }
    }
    return makeProgram;
  }

  // What the terminal shows of the run, in the order it was written, so that
  // the screen can be drawn afresh at another width with every line wrapped.
  function show(current, text) {
    current.shown.push(text);
    if (terminal !== null) {
      terminal.write(text);
    }
  }

  // The run's screen from the start, after the opening sequence.
  function writeShown(opening) {
    terminal.write(opening);
    for (const text of run.shown) {
      terminal.write(text);
    }
  }

  function redraw() {
    // Drawn again without announcing it: a screen reader read it once.
    terminal.options.screenReaderMode = false;
    writeShown(FRESH_SCREEN);
    terminal.write('', () => {
      terminal.options.screenReaderMode = true;
    });
  }

  function startRun() {
    const current = {
      line: [], // the line being typed, as characters
      typed: [], // bytes of lines sent, not yet read
      shown: [], // what the terminal shows of this run
      endOfInput: false,
      pendingRead: null,
      pendingKey: null,
      cannotStart: false,
    };
    run = current;
    state.runs += 1;
    state.output = '';
    state.status = null;
    state.ended = false;
    state.waiting = '';
    state.error = '';
    again.hidden = true;
    if (terminal !== null) {
      terminal.write(FRESH_SCREEN);
      terminal.focus();
    }
    const settings = {
      readInput(most, done) {
        current.pendingRead = { most, done };
        state.waiting = 'line';
        deliver(current);
      },
      writeOutput(fd, bytes) {
        if (run !== current) {
          return;
        }
        if (fd === 1) {
          state.output += String.fromCharCode.apply(null, bytes);
        }
        if (state.firstOutputAt === null) {
          state.firstOutputAt = performance.now(); // for the benchmark
        }
        show(current, bytes);
      },
      readKey(done) {
        current.line = [];
        current.typed = [];
        current.pendingKey = done;
        state.waiting = 'key';
      },
      onAbort(what) {
        crash(current, what);
      },
      print() {},
      printErr() {},
    };
    let made;
    try {
      made = programMaker()(settings);
    } catch (error) {
      made = Promise.reject(error);
    }
    made.then(
      (program) =>
        Promise.resolve(program.ccall('main', 'number', [], [], { async: true })).then(
          (status) => end(current, status),
          (error) => crash(current, error),
        ),
      (error) => cannotStart(current, error),
    );
  }

  // A read takes at most one line, as from a terminal in line mode; at the
  // end of the input it takes nothing, now and later.
  function deliver(current) {
    const read = current.pendingRead;
    if (read === null || (current.typed.length === 0 && !current.endOfInput)) {
      return;
    }
    const lineEnd = current.typed.indexOf(10);
    const size = Math.min(read.most, lineEnd >= 0 ? lineEnd + 1 : current.typed.length);
    const bytes = new Uint8Array(current.typed.splice(0, size));
    current.pendingRead = null;
    state.waiting = '';
    resume(current, () => read.done(bytes));
  }

  // Goes on with the program where it waits. A trap in the program is
  // thrown here, where the page resumed it, and settles no promise.
  function resume(current, goOn) {
    try {
      goOn();
    } catch (error) {
      crash(current, error);
    }
  }

  function end(current, status, message = ENDED) {
    if (run !== current || state.ended) {
      return;
    }
    state.status = status;
    state.ended = true;
    state.waiting = '';
    show(current, message);
    again.hidden = false;
  }

  function crash(current, error) {
    if (run !== current || state.ended) {
      return;
    }
    state.error = String((error && error.message) || error);
    end(current, -1, CRASHED);
  }

  // The program could not be made at all: said once; a key does not try
  // again (it would fail again), the button does.
  function cannotStart(current, error) {
    if (run !== current || state.ended) {
      return;
    }
    current.cannotStart = true;
    state.error = String((error && error.message) || error);
    makeProgram = null;
    end(current, -1, CANNOT_START);
  }

  // The cells a character takes on the screen: two for the wide ones
  // (emoji, CJK), one for the others.
  function cellsOf(character) {
    const code = character.codePointAt(0);
    const wide =
      (code >= 0x1100 && code <= 0x115f) ||
      (code >= 0x2e80 && code <= 0xa4cf) ||
      (code >= 0xac00 && code <= 0xd7a3) ||
      (code >= 0xf900 && code <= 0xfaff) ||
      (code >= 0xfe30 && code <= 0xfe4f) ||
      (code >= 0xff00 && code <= 0xff60) ||
      (code >= 0xffe0 && code <= 0xffe6) ||
      (code >= 0x1f300 && code <= 0x1faff) ||
      (code >= 0x20000 && code <= 0x3fffd);
    return wide ? 2 : 1;
  }

  // Typed text, as a terminal's line discipline takes it: all of it is
  // shown first, as it arrives, and only then are the lines it completed
  // given to the program, so that nothing of a long paste is shown inside
  // or after the answer.
  function type(current, data) {
    if (data.startsWith('\x1b')) {
      return; // an arrow or function key: no line editing here
    }
    for (const character of data) {
      if (character === '\r' || character === '\n') {
        show(current, '\r\n');
        current.typed.push(...encoder.encode(current.line.join('') + '\n'));
        current.line = [];
      } else if (character === '\x7f' || character === '\b') {
        if (current.line.length > 0) {
          const erased = current.line.pop();
          show(current, '\b'.repeat(cellsOf(erased)) + '\x1b[K');
        }
      } else if (character === '\x03') {
        show(current, '^C');
        end(current, 130); // as a shell reports a run ended by SIGINT
        return;
      } else if (character === '\x04') {
        if (current.line.length === 0) {
          current.endOfInput = true;
        } else {
          current.typed.push(...encoder.encode(current.line.join('')));
          current.line = [];
        }
      } else if (character >= ' ' || character === '\t') {
        current.line.push(character);
        show(current, character);
      }
    }
    deliver(current);
  }

  // Every input, from a key, a paste, a composition or inserted text.
  function input(data) {
    if (commitPending !== null) {
      takeCommit();
    }
    const current = run;
    if (data === '' || current === null) {
      return;
    }
    if (state.ended) {
      // The input that starts a new run is not typed into it. Esc does not
      // start one: Esc, then Tab, leads to the button.
      if (!current.cannotStart && data !== '\x1b') {
        startRun();
      }
      return;
    }
    if (current.pendingKey !== null) {
      const key = current.pendingKey;
      current.pendingKey = null;
      state.waiting = '';
      resume(current, () => key(encoder.encode(data)[0]));
      return;
    }
    type(current, data);
  }

  // The first program is made before the terminal, so that the browser
  // compiles it while the terminal is set up.
  startRun();
  terminal = new Terminal({
    convertEol: true, // the program writes \n; the screen needs \r\n
    screenReaderMode: true, // a screen reader reads the dialogue
    cursorBlink: true,
    fontSize: 18,
    scrollback: 1000,
  });
  const fit = new FitAddon.FitAddon();
  terminal.loadAddon(fit);
  terminal.open(screen);
  writeShown(REVERSE_WRAPAROUND); // a new terminal needs no reset
  fit.fit();
  new ResizeObserver(() => fit.fit()).observe(screen);
  // A new width wraps the lines anew, the cursor's and the typed one too.
  let columns = terminal.cols;
  terminal.onResize((size) => {
    if (size.cols !== columns) {
      columns = size.cols;
      redraw();
    }
  });
  // Focus on load and on a click or tap, so that a tablet's keyboard comes up.
  terminal.focus();
  screen.addEventListener('pointerdown', () => terminal.focus());

  const box = terminal.textarea;
  box.setAttribute('aria-describedby', 'keyboard-hint');
  let afterEscape = false;
  const isShortcut = (event, letter) =>
    (event.ctrlKey || event.metaKey) &&
    !event.altKey &&
    !event.shiftKey &&
    event.key.toLowerCase() === letter;
  const makesText = (event) =>
    [...event.key].length === 1 &&
    ((!event.ctrlKey && !event.metaKey && !event.altKey) || event.getModifierState('AltGraph'));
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
      input(event.key === 'Enter' ? '\r' : '\x7f');
      return false;
    }
    if (isShortcut(event, 'v')) {
      return false; // the browser pastes; the terminal takes the paste
    }
    if (isShortcut(event, 'c') && terminal.hasSelection()) {
      return false; // the browser copies the selection; the run goes on
    }
    return true;
  });
  // Text for the line, from an input event of the box: what it inserts,
  // or erases ('\x7f'), or null for what is not the line's (a composition's
  // text, sent when it ends).
  const textOf = (event) => {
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
  };
  // An input that can be cancelled is taken before it changes the box, so
  // the box stays empty; one that cannot (or that comes without a
  // beforeinput, as execCommand's) is taken after, and the box emptied.
  box.addEventListener(
    'beforeinput',
    (event) => {
      const text = textOf(event);
      if (text !== null && event.cancelable) {
        event.preventDefault();
        input(text);
      }
    },
    true,
  );
  box.addEventListener(
    'input',
    (event) => {
      const text = textOf(event);
      if (text !== null) {
        box.value = '';
        input(text);
      }
    },
    true,
  );
  // An IME's composition is shown by the terminal while it lasts; what it
  // commits is taken here alone, from the input box, once the browser has
  // put it there, and the box emptied (so that a screen reader does not read
  // old keys). A key or a new composition that comes first (Enter right
  // after the commit) takes the committed text before it. These run before
  // the terminal's own listeners.
  const takeCommit = () => {
    clearTimeout(commitPending);
    commitPending = null;
    const text = box.value.slice(committedFrom);
    box.value = '';
    input(text);
  };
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
  terminal.onData((data) => input(data));
  again.addEventListener('click', () => {
    if (state.ended) {
      startRun();
    }
  });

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
  state.inputBox = () => box.value;
  state.select = (column, row, length) => terminal.select(column, row, length);
  // For the browser tests: the run's standard input as a pipe that holds
  // these bytes (char codes 0 to 255) and then ends, as `printf ... | zadania`
  // gives them; typing is tested through the keyboard.
  state.pipe = (text) => {
    const current = run;
    current.typed.push(...Array.from(text, (character) => character.charCodeAt(0) & 0xff));
    current.endOfInput = true;
    deliver(current);
  };
})();
