// Loading the program: the WebAssembly build, or the same program in plain
// JavaScript where WebAssembly cannot run. The one-file page holds the
// JavaScript build gzipped (so that the usual start does not wait for it)
// and unpacks it only then; the site form loads it from its own file. Which
// one runs is found by trying: a browser may have no WebAssembly at all, or
// a site's policy may refuse to compile it (no 'wasm-unsafe-eval').

// A browser that may not run WebAssembly has no WebAssembly object: V8
// without its JIT (as a browser policy that blocks the JIT runs it),
// Firefox with it turned off, Safari's Lockdown Mode. (Compiling a module
// to find out would cost the start a few milliseconds.)
function webAssemblyWorks() {
  const empty = new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]);
  return typeof WebAssembly === 'object' && WebAssembly.validate(empty);
}

let makeProgram = null; // made once, and made again after a failed start
let webAssemblyRefused = false;

// The site form's page names the files its script loads by addresses that
// carry their content's hash (build-page.mjs); the one-file page has none.
const siteFiles = JSON.parse(document.documentElement.dataset.files || '{}');
const addressOf = (name) => siteFiles[name] || name;

// The site form's WebAssembly, compiled once, when the page is loaded, and
// instantiated for every run: a page keeps the version it was loaded with
// for all its runs, whatever version the site (or the service worker) has
// by the time of a later run.
let compiled = null;
function compiledProgram() {
  if (compiled === null) {
    const address = addressOf('zadania.wasm');
    const compiling = WebAssembly.compileStreaming(fetch(address, { credentials: 'same-origin' }));
    // A server that labels it with another type: compiled from its bytes.
    compiled = compiling.catch((error) =>
      error instanceof TypeError
        ? fetch(address, { credentials: 'same-origin' })
            .then((response) => response.arrayBuffer())
            .then((bytes) => WebAssembly.compile(bytes))
        : Promise.reject(error),
    );
    compiled.catch(() => {
      compiled = null; // the next start tries afresh
    });
  }
  return compiled;
}

// The WebAssembly build with the page's compiled program. Its failure (a
// policy that refuses to compile it, a module that does not link) fails the
// making, as Emscripten's own loading does.
function webAssemblyProgram(settings) {
  let failed = null;
  const failure = new Promise((resolve, reject) => {
    failed = reject;
  });
  const made = window.createZadania({
    ...settings,
    instantiateWasm(imports, receive) {
      compiledProgram()
        .then((module) =>
          WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)),
        )
        .catch(failed);
      return {};
    },
  });
  return Promise.race([made, failure]);
}

// Whether the WebAssembly build failed because WebAssembly may not be
// compiled here (a site's policy without 'wasm-unsafe-eval'), which the
// JavaScript build is for; any other failure (a module that does not link,
// a file that is missing) is a fault of the site's files, said as such.
export function refusedWebAssembly(error) {
  const text = String((error && error.message) || error);
  return (
    (typeof WebAssembly === 'object' && error instanceof WebAssembly.CompileError) ||
    error instanceof EvalError ||
    /^Aborted\((CompileError|EvalError)\b/.test(text)
  );
}

// The JavaScript build's source: unpacked from the page, or the site's file.
function sourceWithoutWebAssembly() {
  const packed = document.getElementById('program-without-webassembly');
  if (packed === null) {
    return null;
  }
  const bytes = Uint8Array.from(atob(packed.textContent), (character) => character.charCodeAt(0));
  const unpacked = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Response(unpacked).text();
}

// The JavaScript build, in a script of its own, made at once: the page
// holds it before the page's script, and the site form's file is loaded
// while the browser reads the terminal's script.
function programWithoutWebAssembly() {
  const made = Promise.resolve(sourceWithoutWebAssembly())
    .then(
      (source) =>
        new Promise((resolve, reject) => {
          const program = document.createElement('script');
          if (source === null) {
            program.src = addressOf('zadania-without-webassembly.js');
            program.onload = resolve;
            program.onerror = () => reject(new Error(program.src));
          } else {
            program.textContent = source;
          }
          document.head.appendChild(program);
          if (source !== null) {
            resolve();
          }
        }),
    )
    .then(() => window.createZadaniaWithoutWebAssembly);
  return (settings) => made.then((create) => create(settings));
}

// The build the program is made of: 'webassembly', or 'javascript' where
// WebAssembly cannot be used ('' before the first is made).
let engine = '';
export function engineInUse() {
  return engine;
}

// The program's maker, which takes Emscripten's settings for a run and
// gives the program.
export function programMaker() {
  if (makeProgram === null) {
    if (webAssemblyWorks() && !webAssemblyRefused) {
      engine = 'webassembly';
      makeProgram = 'zadania.wasm' in siteFiles ? webAssemblyProgram : window.createZadania;
    } else {
      engine = 'javascript';
      makeProgram = programWithoutWebAssembly();
    }
  }
  return makeProgram;
}

// The WebAssembly build could not be started because a policy refused to
// compile it: the JavaScript build is made instead. False when that was
// tried.
export function runWithoutWebAssembly() {
  if (
    webAssemblyRefused ||
    (makeProgram !== window.createZadania && makeProgram !== webAssemblyProgram)
  ) {
    return false;
  }
  webAssemblyRefused = true;
  makeProgram = null;
  return true;
}

// After a program that could not be made: the next start tries afresh.
export function forgetProgram() {
  makeProgram = null;
}
