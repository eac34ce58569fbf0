// The run's life: a fresh program for each run, its reads and writes, the
// final key wait (which takes the next input, unshown, and drops what was
// typed before it), its end, and a new run by any input after it. Every
// input, from whatever source, comes in through input().
import {
  engineInUse,
  forgetProgram,
  programMaker,
  refusedWebAssembly,
  runWithoutWebAssembly,
} from './loading.js';
import { clearForNewRun, show, terminalOpen } from './screen.js';
import { replaceLastWord, type } from './line.js';
import { addToTranscript, clearTranscript } from './transcript.js';

const ENDED = '\r\n\r\n[Koniec programu. Nacisnij klawisz, aby zaczac od nowa.]';
const CRASHED = '\r\n\r\n[Blad programu. Nacisnij klawisz, aby zaczac od nowa.]';
const CANNOT_START =
  '\r\n[Ta przegladarka nie moze uruchomic programu. Sprobuj innej przegladarki.]';
const FILES_AMISS =
  '\r\n[Nie udalo sie uruchomic programu: jego pliki na tej stronie sa niepelne albo z roznych wersji. Odswiez strone.]';
const encoder = new TextEncoder();

// The page's state, which window.zadania tells the browser tests
// (pageInterface).
const state = {
  runs: 0,
  output: '', // every byte the program wrote, as a string of char codes
  status: null, // the run's exit status once it has ended
  ended: false,
  waiting: '', // what the program waits for: 'line', 'key' or ''
  error: '', // why the run failed, as the browser says it
  firstOutputAt: null, // ms from the navigation to the first prompt on the screen
};

let run = null; // the current run

// The page's text until the first prompt, which says it is loading.
function hideLoadingText() {
  document.getElementById('loading').hidden = true;
}

// What the terminal shows of the current run.
export function shownSoFar() {
  return run.shown;
}

// The button: a new run, once this one has ended.
export function startAgain() {
  if (state.ended) {
    startRun();
  }
}

// For the browser tests: the run's standard input as a pipe that holds
// these bytes (char codes 0 to 255) and then ends, as `printf ... | zadania`
// gives them; typing is tested through the keyboard.
function pipeInput(text) {
  run.typed.push(...Array.from(text, (character) => character.charCodeAt(0) & 0xff));
  run.endOfInput = true;
  deliver(run);
}

// What window.zadania tells the browser tests: the page's state, read-only,
// the build in use, the pipe above and the page's own `hooks` (its screen).
export function pageInterface(hooks) {
  const view = { ...hooks, pipe: pipeInput };
  for (const name of Object.keys(state)) {
    Object.defineProperty(view, name, { get: () => state[name], enumerable: true });
  }
  Object.defineProperty(view, 'engine', { get: engineInUse, enumerable: true });
  return view;
}

// The first output on the screen: the time the benchmark reads, and the end
// of the loading text. What the program wrote before the terminal was open
// is shown when it opens, and page.js calls this then.
export function noteFirstOutput() {
  if (state.firstOutputAt === null && terminalOpen() && run !== null && run.shown.length > 0) {
    state.firstOutputAt = performance.now();
    hideLoadingText();
  }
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
  addToTranscript(message);
  document.getElementById('again').hidden = false;
}

function crash(current, error) {
  if (run !== current || state.ended) {
    return;
  }
  state.error = String((error && error.message) || error);
  hideLoadingText();
  end(current, -1, CRASHED);
}

// The program could not be made at all: said once; a key does not try
// again (it would fail again), the button does. A WebAssembly build that
// failed otherwise than by being refused is the site's files' fault.
function cannotStart(current, error) {
  if (run !== current || state.ended) {
    return;
  }
  current.cannotStart = true;
  state.error = String((error && error.message) || error);
  hideLoadingText();
  const message = engineInUse() === 'webassembly' ? FILES_AMISS : CANNOT_START;
  forgetProgram();
  end(current, -1, message);
}

// Emscripten's settings for a run: its standard streams and its key read
// (web/terminal_io.js calls them), and what ends it.
function settingsFor(current) {
  return {
    readInput(most, done) {
      current.pendingRead = { most, done };
      state.waiting = 'line';
      if (current.early !== null) {
        // The first read, after the prompt: what was typed since the run
        // began is shown now, after the prompt, as if typed at it.
        const early = current.early;
        current.early = null;
        for (const [data, replacing] of early) {
          takeInput(current, data, replacing);
          if (state.ended) {
            return; // Ctrl-C among it
          }
        }
      }
      deliver(current);
    },
    writeOutput(fd, bytes) {
      if (run !== current) {
        return;
      }
      if (fd === 1) {
        state.output += String.fromCharCode.apply(null, bytes);
      }
      show(current, bytes);
      noteFirstOutput();
      addToTranscript(String.fromCharCode.apply(null, bytes));
    },
    readKey(done) {
      current.line = '';
      current.typed = [];
      current.pendingKey = done;
      state.waiting = 'key';
    },
    onAbort(what) {
      // Before the program is made, its making fails instead (see makeAndRun).
      if (current.made) {
        crash(current, what);
      }
    },
    print() {},
    printErr() {},
  };
}

export function startRun() {
  const current = {
    line: '', // the line being typed
    early: [], // input before the first read, as [text, replacing] pairs; then null
    typed: [], // bytes of lines sent, not yet read
    shown: [], // what the terminal shows of this run
    endOfInput: false,
    pendingRead: null,
    pendingKey: null,
    cannotStart: false,
    made: false, // the program is made and running
  };
  run = current;
  state.runs += 1;
  state.output = '';
  state.status = null;
  state.ended = false;
  state.waiting = '';
  state.error = '';
  document.getElementById('again').hidden = true;
  clearForNewRun();
  clearTranscript();
  makeAndRun(current);
}

// Makes the run's program and runs it. A WebAssembly build that a site's
// policy refuses to compile gives way to the JavaScript build, in the same
// run: the pupil sees only the prompt. Any other failure is said.
function makeAndRun(current) {
  let made;
  try {
    made = programMaker()(settingsFor(current));
  } catch (error) {
    made = Promise.reject(error);
  }
  made.then(
    (program) => {
      current.made = true;
      return Promise.resolve(program.ccall('main', 'number', [], [], { async: true })).then(
        (status) => end(current, status),
        (error) => crash(current, error),
      );
    },
    (error) => {
      if (run === current && refusedWebAssembly(error) && runWithoutWebAssembly()) {
        makeAndRun(current);
      } else {
        cannotStart(current, error);
      }
    },
  );
}

// Input while the program reads: typed into the line, or, when `replacing`,
// put in place of the line's last word.
function takeInput(current, data, replacing) {
  const interrupted = replacing ? replaceLastWord(current, data) : type(current, data);
  if (interrupted) {
    end(current, 130); // Ctrl-C, as a shell reports a run ended by SIGINT
  } else {
    deliver(current);
  }
}

// Every input, from a key, a paste, a composition or inserted text; a
// keyboard's correction of the last word comes with `replacing`.
export function input(data, replacing = false) {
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
  if (current.early !== null) {
    current.early.push([data, replacing]); // shown after the prompt, at the first read
    return;
  }
  takeInput(current, data, replacing);
}
