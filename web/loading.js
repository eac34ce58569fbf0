// Loading the program: the WebAssembly build (Emscripten's single-file
// script, already on the page), or, where the browser may not run
// WebAssembly, the same program in plain JavaScript, which the page holds
// gzipped (so that the usual start does not wait for it) and unpacks and
// runs only then, once the page is read.

// A browser that may not run WebAssembly has no WebAssembly object: V8
// without its JIT (as a browser policy that blocks the JIT runs it),
// Firefox with it turned off, Safari's Lockdown Mode. (Compiling a module
// to find out would cost the start a few milliseconds.)
function webAssemblyWorks() {
  const empty = new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]);
  return typeof WebAssembly === 'object' && WebAssembly.validate(empty);
}

let makeProgram = null; // made once, and made again after a failed start

// The JavaScript build, unpacked into a script of its own once the page is read.
function programWithoutWebAssembly() {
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
      const unpacked = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
      return new Response(unpacked).text();
    })
    .then((source) => {
      const program = document.createElement('script');
      program.textContent = source;
      document.head.appendChild(program);
      return window.createZadaniaWithoutWebAssembly;
    });
  return (settings) => made.then((create) => create(settings));
}

// The program's maker, which takes Emscripten's settings for a run and
// gives the program; `engine` is told which build it is.
export function programMaker(state) {
  if (makeProgram === null) {
    if (webAssemblyWorks()) {
      state.engine = 'webassembly';
      makeProgram = window.createZadania;
    } else {
      state.engine = 'javascript';
      makeProgram = programWithoutWebAssembly();
    }
  }
  return makeProgram;
}

// After a program that could not be made: the next start tries afresh.
export function forgetProgram() {
  makeProgram = null;
}
