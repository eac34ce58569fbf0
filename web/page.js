// The web edition's page: a terminal (xterm.js) in its usual line mode in
// front of the program (createZadania, built by Emscripten). Typed
// characters are shown, Backspace erases the last one, Enter sends the line,
// Ctrl-D on an empty line ends the input and Ctrl-C ends the run; the final
// key wait takes the next key, unshown, and drops what was typed before it.
// After the end a key or the button starts a new run with a fresh program.
// window.zadania tells the page's state to the browser tests.
(function () {
  'use strict';

  const ENDED = '\r\n\r\n[Koniec programu. Nacisnij klawisz, aby zaczac od nowa.]';
  const CRASHED = '\r\n\r\n[Blad programu: ';
  const encoder = new TextEncoder();
  const screen = document.getElementById('terminal');
  const again = document.getElementById('again');

  const state = (window.zadania = {
    runs: 0,
    output: '', // every byte the program wrote, as a string of char codes
    status: null, // the run's exit status once it has ended
    ended: false,
    waiting: '', // what the program waits for: 'line', 'key' or ''
    error: '',
    firstOutputAt: null, // ms from the navigation to the first prompt
  });

  let run = null;
  let terminal = null; // made once the first program is on its way

  function startRun() {
    const current = {
      line: [], // the line being typed, as characters
      typed: [], // bytes of lines sent, not yet read
      endOfInput: false,
      pendingRead: null,
      pendingKey: null,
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
      terminal.write('\x1bc'); // a full reset, after what is still being written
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
        terminal.write(bytes);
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
    createZadania(settings)
      .then((program) => program.ccall('main', 'number', [], [], { async: true }))
      .then(
        (status) => end(current, status),
        (error) => crash(current, error),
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
    read.done(bytes);
  }

  function end(current, status) {
    if (run !== current || state.ended) {
      return;
    }
    state.status = status;
    state.ended = true;
    state.waiting = '';
    terminal.write(ENDED);
    again.hidden = false;
  }

  function crash(current, error) {
    if (run !== current || state.ended) {
      return;
    }
    state.error = String((error && error.message) || error);
    terminal.write(CRASHED + state.error + ']');
    end(current, -1);
  }

  function send(current, bytes) {
    current.typed.push(...bytes);
    deliver(current);
  }

  function type(current, data) {
    if (data.startsWith('\x1b')) {
      return; // an arrow or function key: no line editing here
    }
    for (const character of data) {
      if (character === '\r' || character === '\n') {
        terminal.write('\r\n');
        send(current, encoder.encode(current.line.join('') + '\n'));
        current.line = [];
      } else if (character === '\x7f' || character === '\b') {
        if (current.line.length > 0) {
          current.line.pop();
          terminal.write('\b \b');
        }
      } else if (character === '\x03') {
        terminal.write('^C');
        end(current, 130); // as a shell reports a run ended by SIGINT
        return;
      } else if (character === '\x04') {
        if (current.line.length === 0) {
          current.endOfInput = true;
          deliver(current);
        } else {
          send(current, encoder.encode(current.line.join('')));
          current.line = [];
        }
      } else if (character >= ' ' || character === '\t') {
        current.line.push(character);
        terminal.write(character);
      }
    }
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
  fit.fit();
  new ResizeObserver(() => fit.fit()).observe(screen);
  // Focus on load and on a click or tap, so that a tablet's keyboard comes up.
  terminal.focus();
  screen.addEventListener('pointerdown', () => terminal.focus());

  terminal.onData((data) => {
    const current = run;
    if (state.ended) {
      startRun(); // the key that starts a new run is not typed into it
      return;
    }
    if (current.pendingKey !== null) {
      const key = current.pendingKey;
      current.pendingKey = null;
      state.waiting = '';
      key(encoder.encode(data)[0]);
      return;
    }
    type(current, data);
  });
  again.addEventListener('click', () => {
    if (state.ended) {
      startRun();
    }
  });
  // A trap in the program is thrown where the page resumed it, and settles
  // no promise: the page catches it here.
  window.addEventListener('error', (event) => crash(run, event.error || event.message));
  window.addEventListener('unhandledrejection', (event) => crash(run, event.reason));

  // For the browser tests: the terminal's screen as text, line by line.
  state.size = () => [terminal.cols, terminal.rows, screen.clientWidth, screen.clientHeight];
  state.screen = () => {
    const buffer = terminal.buffer.active;
    const lines = [];
    for (let i = 0; i < buffer.length; i += 1) {
      lines.push(buffer.getLine(i).translateToString(true));
    }
    return lines.join('\n').replace(/\n+$/, '');
  };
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
