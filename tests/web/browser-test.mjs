// The web edition in a real browser: Chromium and Firefox driven headless by
// puppeteer-core, WebKitGTK through its WebDriver (under Xvfb). The page is
// opened from file:// or from a static server on 127.0.0.1, and checked as a
// pupil uses it: every dialogue of the table and every transcript of the
// documents (the bytes the program wrote, not a screenshot), the typing
// rules and text inserted without keys, a long paste, narrowing and widening,
// the key wait, the end and a new run, Ctrl-C, copy and paste, the way out
// of the terminal by keyboard, axe-core's accessibility rules, and that no
// request leaves the page's origin. From 127.0.0.1 the page is served under
// the Content-Security-Policy the build wrote for it, labelled ISO-8859-2. An engine named
// ENGINE-without-webassembly is started as a locked-down browser without
// WebAssembly, where the page runs the program's JavaScript build.
// Usage: node browser-test.mjs ENGINE[-without-webassembly] file|http PAGE CASES_JSON
// (ENGINE: chromium, firefox or webkit)
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { driverFor, loadingText } from './drivers.mjs';

const [engineName, origin, pagePath, casesPath] = process.argv.slice(2);
if (!engineName || !origin || !pagePath || !casesPath) {
  console.error(
    'usage: node browser-test.mjs ENGINE[-without-webassembly] file|http PAGE CASES_JSON',
  );
  process.exit(2);
}
const withoutWebAssembly = engineName.endsWith('-without-webassembly');
const engine = engineName.replace(/-without-webassembly$/, '');
const policy = readFileSync(join(dirname(pagePath), 'content-security-policy.txt'), 'utf8').trim();
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core'), 'utf8');
const cases = JSON.parse(readFileSync(casesPath, 'utf8'));
const failures = [];
const fail = (what) => {
  failures.push(what);
  console.log(`FAIL ${what}`);
};

// NaN's sign is the processor's and the engine's (x86 sets it, ARM does not).
const nanAlike = (text) => text.replace(/-nan/g, 'nan');

// A static server for the page's folder on 127.0.0.1, on a free port. It
// labels the page with the legacy charset of older Polish school and
// hosting servers (nginx's `charset iso-8859-2`, Apache's
// AddDefaultCharset), which a header makes the browser take over the page's
// own <meta charset>: the page and its hashes must hold under it.
async function serve(path) {
  const body = readFileSync(path);
  const server = createServer((request, response) => {
    if (request.url === '/' || request.url === '/index.html') {
      response.writeHead(200, {
        'Content-Type': 'text/html; charset=iso-8859-2',
        'Content-Security-Policy': policy,
      });
      response.end(body);
    } else if (request.url === '/refused/') {
      // A site whose policy lets no script run.
      response.writeHead(200, {
        'Content-Type': 'text/html; charset=iso-8859-2',
        'Content-Security-Policy': "default-src 'none'; style-src 'unsafe-inline'; img-src data:",
      });
      response.end(body);
    } else {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

const served = origin === 'http' ? await serve(pagePath) : null;
const url = served ? served.url : pathToFileURL(pagePath).href;
const browser = await driverFor(engine, { withoutWebAssembly });

const { state, waitFor } = browser;

const readyForInput = (runs) => (s) => s.runs === runs && s.waiting === 'line';

// The terminal's screen, each line without its trailing spaces, once it has
// taken in everything written to it: it draws what it is given a moment later.
async function screenWhen(what, condition, limit = 10000) {
  const deadline = Date.now() + limit;
  for (;;) {
    const screen = (await browser.evaluate('window.zadania.screen()')).replace(/ +$/gm, '');
    if (condition(screen) || Date.now() > deadline) {
      return screen;
    }
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}
const ENDED = '\n\n[Koniec programu. Nacisnij klawisz, aby zaczac od nowa.]';

// Ends the current run with a key, then starts the next with another.
async function endAndStartAgain(runs, name) {
  let now = await waitFor(
    `${name}: the key wait or the end`,
    (s) => s.waiting === 'key' || s.ended,
  );
  if (!now.ended) {
    await browser.press('k');
    now = await waitFor(`${name}: the end`, (s) => s.ended);
  }
  await browser.press('n');
  await waitFor(`${name}: a new run`, readyForInput(runs + 1));
  return now;
}

async function checkTable(runs) {
  for (const dialogue of cases.dialogues) {
    await browser.evaluate(`window.zadania.pipe(${JSON.stringify(dialogue.typed)})`);
    const ended = await endAndStartAgain(runs, dialogue.id);
    runs += 1;
    if (nanAlike(ended.output) !== nanAlike(dialogue.written)) {
      fail(`${dialogue.where}: table ${dialogue.id}: wrote ${JSON.stringify(ended.output)}`);
    }
    if (ended.status !== 0) {
      fail(`${dialogue.where}: table ${dialogue.id}: ended with ${ended.status} ${ended.error}`);
    }
  }
  return runs;
}

async function checkTranscripts(runs) {
  for (const transcript of cases.transcripts) {
    let written = '';
    try {
      for (const step of transcript.steps) {
        written += step.written;
        await waitFor(
          `${step.where}: ${transcript.name}: ${JSON.stringify(written)}`,
          (s) => s.waiting === 'line' && s.output === written,
        );
        await browser.type(step.typed.replace(/\n$/, ''));
        await browser.press('Enter');
      }
      written += transcript.writtenLast;
      await waitFor(
        `${transcript.where}: ${transcript.name}: the key wait`,
        (s) => s.waiting === 'key' && s.output === written,
      );
    } catch (error) {
      fail(`transcript ${error.message}`);
    }
    await endAndStartAgain(runs, transcript.name);
    runs += 1;
  }
  return runs;
}

// Text put into the terminal's input box as an on-screen keyboard, dictation
// or a handwriting panel puts it: an input without any key event.
const insertText = (text) =>
  browser.evaluate(`document.execCommand('insertText', false, ${JSON.stringify(text)})`);
const insertLineBreak = () => browser.evaluate("document.execCommand('insertLineBreak')");
const lines = () => browser.evaluate('window.zadania.lines()');
const focused = () =>
  browser.evaluate("document.activeElement.tagName + '#' + document.activeElement.id");
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// axe-core's rules of accessibility, as the page stands now.
async function accessibilityViolations(when) {
  const found = await browser.evaluate(`(async () => {
    if (!window.axe) { ${axeSource}; }
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    return result.violations.map((rule) => rule.id + ': ' + rule.nodes.length);
  })()`);
  if (found.length > 0) {
    fail(`axe-core ${when}: ${found.join(', ')}`);
  }
}

// True when the program comes to its key wait having written `expected`,
// else what it wrote.
async function wroteBeforeTheKeyWait(what, expected) {
  const now = await waitFor(what, (s) => s.waiting === 'key');
  return now.output === expected || `wrote ${JSON.stringify(now.output)}`;
}

// Types 15 and Enter: true when the program comes to its key wait having
// written the fallback after the prompt, and nothing else.
async function fallbackTyped() {
  await browser.type('15');
  await browser.press('Enter');
  return wroteBeforeTheKeyWait('the fallback', 'Podaj numer zadania: \nzadanie nie istnieje');
}

// Typing as at a terminal in line mode, and the ends of a run.
async function checkTyping(runs) {
  const checks = [
    [
      'characters are shown as they are typed',
      async () => {
        await browser.type('12');
        const expected = 'Podaj numer zadania:\n12';
        const screen = await screenWhen('the typed characters', (text) => text === expected);
        return screen === expected || `the screen: ${JSON.stringify(screen)}`;
      },
      async () => {
        await browser.press('Backspace');
        await browser.press('Backspace');
        await browser.type('15');
        await browser.press('Enter');
      },
    ],
    [
      'Backspace erases the last character',
      async () => {
        await browser.type('19');
        await browser.press('Backspace');
        await browser.type('8');
        await browser.press('Enter');
        const now = await waitFor('task 18', (s) => s.waiting === 'line' && s.output.length > 22);
        return (
          now.output === 'Podaj numer zadania: \nPodaj predkosc (km): \n' ||
          `wrote ${JSON.stringify(now.output)}`
        );
      },
      async () => {
        await browser.type('66');
        await browser.press('Enter');
      },
    ],
    [
      'a paste counts as typing',
      async () => {
        await browser.paste('8 3 4\n');
        return wroteBeforeTheKeyWait(
          'task 8',
          'Podaj numer zadania: \nPodaj a i b: \nPole: 12\nObwod: 14',
        );
      },
    ],
    [
      'Ctrl-D on an empty line ends the input',
      async () => {
        await browser.type('1');
        await browser.press('Enter');
        await waitFor('task 1', (s) => s.waiting === 'line' && s.output.endsWith('liczbe: \n'));
        await browser.ctrl('d');
        return wroteBeforeTheKeyWait(
          'the end of input',
          'Podaj numer zadania: \nPodaj liczbe: \nPodaj druga liczbe: \n0 + 0 = 0',
        );
      },
    ],
    [
      'a line typed before the key wait does not end it',
      async () => {
        await browser.type('1 2 3 X');
        await browser.press('Enter');
        await waitFor('the key wait', (s) => s.waiting === 'key');
        await new Promise((resolve) => setTimeout(resolve, 300));
        const now = await state();
        return (now.waiting === 'key' && !now.ended) || 'the wait ended without a key';
      },
    ],
  ];
  for (const key of [
    ['a letter', () => browser.press('k')],
    ['an arrow key', () => browser.press('ArrowUp')],
    ['Esc', () => browser.press('Escape')],
  ]) {
    checks.push([
      `${key[0]} ends the key wait, unshown`,
      async () => {
        await browser.paste('1 2 3\n');
        await waitFor('the key wait', (s) => s.waiting === 'key');
        await key[1]();
        const now = await waitFor('the end', (s) => s.ended);
        // The whole screen, compared once it has been drawn: the key is not on it.
        const expected =
          'Podaj numer zadania:\n1 2 3\nPodaj liczbe:\nPodaj druga liczbe:\n2 + 3 = 5' + ENDED;
        const after = await screenWhen('the end', (text) => text === expected);
        return (
          (now.status === 0 && after === expected) ||
          `status ${now.status}; the screen after: ${JSON.stringify(after)}`
        );
      },
    ]);
  }
  checks.push([
    'text inserted without a key event makes the whole dialogue',
    async () => {
      await insertText('8');
      await insertLineBreak();
      await waitFor('task 8', (s) => s.waiting === 'line' && s.output.endsWith('a i b: \n'));
      await insertText('3 4');
      await insertLineBreak();
      const answer = await wroteBeforeTheKeyWait(
        'task 8',
        'Podaj numer zadania: \nPodaj a i b: \nPole: 12\nObwod: 14',
      );
      if (answer !== true) {
        return answer;
      }
      await insertText('k');
      const now = await waitFor('the end by inserted text', (s) => s.ended);
      const box = await browser.evaluate('window.zadania.inputBox()');
      return (
        (now.status === 0 && box === '') ||
        `status ${now.status}; the input box holds ${JSON.stringify(box)}`
      );
    },
  ]);
  checks.push([
    'a Polish letter inserted is shown, and Backspace erases it',
    async () => {
      await insertText('\u017c');
      const shown = await screenWhen('the letter', (text) => text.endsWith('\u017c'));
      await browser.press('Backspace');
      const answer = await fallbackTyped();
      return (
        (shown.endsWith('\n\u017c') && answer) || `the screen: ${JSON.stringify(shown)}; ${answer}`
      );
    },
  ]);
  checks.push([
    'a paste longer than the dialogue is shown before the answer, never after it',
    async () => {
      await browser.paste('8\n3 4\n5\nzz');
      const answer = await wroteBeforeTheKeyWait(
        'task 8',
        'Podaj numer zadania: \nPodaj a i b: \nPole: 12\nObwod: 14',
      );
      const screen = await screenWhen('the answer', (text) => text.endsWith('Obwod: 14'));
      const expected = 'Podaj numer zadania:\n8\n3 4\n5\nzzPodaj a i b:\nPole: 12\nObwod: 14';
      return (
        (answer === true && screen === expected) ||
        `${answer}; the screen: ${JSON.stringify(screen)}`
      );
    },
  ]);
  checks.push([
    'narrowing and widening at the key wait keep every line of the answer',
    async () => {
      await browser.paste('7\n1 2 3\n');
      await waitFor('task 7', (s) => s.waiting === 'key');
      // The paste is shown as it arrives, before the program answers it.
      const expected =
        'Podaj numer zadania: \n7\n1 2 3\nPodaj dlugosci trzech bokow: \nV = 6\nDlugosci wszystkich bokow to 24';
      const problems = [];
      // A phone in portrait, a projector at 300 % and 200 %, half a screen, and back.
      for (const [width, height] of [
        [360, 640],
        [267, 400],
        [400, 300],
        [640, 600],
        [800, 600],
      ]) {
        await browser.resize(width, height);
        await pause(200);
        const now = await lines();
        if (now !== expected) {
          problems.push(`${width} px: ${JSON.stringify(now)}`);
        }
      }
      return problems.length === 0 || problems.join('; ');
    },
  ]);
  checks.push([
    'the line being typed re-wraps, and Backspace erases exactly its last character',
    async () => {
      const typed = '1234567890'.repeat(4);
      await browser.type(typed);
      await browser.resize(300, 600);
      await pause(200);
      const narrow = await lines();
      for (let i = 0; i < 3; i += 1) {
        await browser.press('Backspace');
      }
      await pause(100);
      const erased = await lines();
      await browser.resize(800, 600);
      await pause(200);
      const wide = await lines();
      for (let i = 0; i < 37; i += 1) {
        await browser.press('Backspace');
      }
      const answer = await fallbackTyped();
      const prompt = 'Podaj numer zadania: \n';
      const right =
        narrow === prompt + typed && erased === prompt + typed.slice(0, 37) && wide === erased;
      return (
        (right && answer) ||
        `narrow ${JSON.stringify(narrow)}, erased ${JSON.stringify(erased)}, wide ${JSON.stringify(wide)}; ${answer}`
      );
    },
  ]);
  // The focus moves by Tab as automation drives it in Chromium and Firefox,
  // not in WebKitGTK's WebDriver: there the page is checked to leave the Tab
  // to the browser. Shift+Tab back from the browser's own controls is seen
  // in Chromium alone, whose headless window has none; elsewhere the test
  // comes back by clicking the terminal.
  const tabMovesFocus = engine !== 'webkit';
  const tabComesBack = engine === 'chromium';
  // Each Tab's keydown, seen before the terminal takes it, and whether the
  // page kept it (a Tab typed into the line) or left it to the browser.
  const watchTabs = () =>
    browser.evaluate(`(() => {
      window.tabEvents = [];
      if (!window.watchingTabs) {
        window.watchingTabs = true;
        window.addEventListener('keydown', (event) => { if (event.key === 'Tab') window.tabEvents.push(event); }, true);
      }
    })()`);
  const tabsSeen = () =>
    browser.evaluate(
      "window.tabEvents.map((event) => event.defaultPrevented ? 'kept' : 'left to the browser')",
    );
  checks.push([
    'Esc then Tab leaves the terminal, Shift+Tab comes back, Tab alone stays',
    async () => {
      await watchTabs();
      const inside = await focused();
      await browser.press('Tab');
      const afterTab = await focused();
      await browser.press('Escape');
      await browser.press('Tab');
      const afterEscape = await focused();
      const tabs = await tabsSeen();
      let back = inside;
      if (tabComesBack) {
        await browser.shiftTab();
        back = await focused();
      } else {
        await browser.clickTerminal(); // back as a pupil comes back: by clicking it
      }
      await browser.press('Backspace'); // the Tab typed into the line
      const answer = await fallbackTyped();
      const right =
        inside.startsWith('TEXTAREA') &&
        afterTab === inside &&
        tabs.join() === 'kept,left to the browser' &&
        (!tabMovesFocus || !afterEscape.startsWith('TEXTAREA')) &&
        back === inside;
      return (
        (right && answer) ||
        `focus: ${inside}, after Tab ${afterTab}, after Esc and Tab ${afterEscape} (the Tabs ${tabs.join(', ')}), after Shift+Tab ${back}; ${answer}`
      );
    },
  ]);
  // Ctrl+C over a selection: the page copies it at the key, or, where it
  // may not (here the page's copy command is refused, as a browser's
  // settings may refuse it), the browser does.
  for (const [how, pageMayCopy] of [
    ['the page copies it', true],
    ['the browser copies it where the page may not', false],
  ]) {
    checks.push([
      `Ctrl+C over a selection: ${how}, the run goes on, the input box is emptied; Ctrl+V pastes it`,
      async () => {
        await browser.type('15');
        await screenWhen('the typed number', (text) => text.endsWith('\n15'));
        // The copy made, and the Ctrl+C keys that reached the page.
        await browser.evaluate(`(() => {
          window.copied = null;
          window.copyKeys = [];
          if (!window.watchingCopies) {
            window.watchingCopies = true;
            window.addEventListener('copy', (event) => { window.copied = event.clipboardData.getData('text/plain'); });
            // Seen after the page's handlers: where the key went, and whether
            // the page kept it from the browser.
            window.addEventListener('keydown', (event) => {
              if (event.ctrlKey && event.key === 'c') window.copyKeys.push(event.target.tagName + (event.defaultPrevented ? ' kept' : ' left to the browser'));
            });
            // Every key event from the first Ctrl+C on, as the page is given it.
            for (const type of ['keydown', 'keyup']) {
              window.addEventListener(type, (event) => {
                window.keyEvents.push(type + ' ' + event.key + (event.ctrlKey ? ' with Ctrl' : '') + ' at ' + event.target.tagName);
              }, true);
            }
          }
          window.keyEvents = [];
          if (!${pageMayCopy}) {
            document.execCommand = (command, ...rest) =>
              command === 'copy' ? false : Document.prototype.execCommand.call(document, command, ...rest);
          }
        })()`);
        // The typed number selected, as a pupil's drag selects it. On a busy
        // machine the selection was once gone by the Ctrl+C, which then
        // ended the run (Firefox); a redraw clears it, as a resize of an
        // earlier check's would if it came late. The selection is made
        // again until it holds for half a second.
        let selected = '';
        for (let tries = 0; tries < 10 && selected !== '15'; tries++) {
          await browser.evaluate('window.zadania.select(0, 1, 2)');
          await pause(500);
          selected = await browser.evaluate('window.zadania.selection()');
        }
        if (selected !== '15') {
          return `the selection did not hold: ${JSON.stringify(selected)}`;
        }
        // The paste is the browser's, awaited before the next key, as a user
        // sees it. A browser driven by automation now and then loses a key on
        // a busy machine: where no Ctrl+C reached the page, the test presses
        // it again, up to three times, and says so. One that reached it and
        // made no copy fails.
        const presses = 3;
        let copied = null;
        let keys = [];
        for (let press = 1; press <= presses && copied === null && keys.length === 0; press++) {
          if (press > 1) {
            console.log(`note: no Ctrl+C reached the page in ${engine}; pressed again (${press})`);
          }
          await browser.ctrlWithItsCommand('c');
          const deadline = Date.now() + 10000 / presses;
          while (copied === null && Date.now() < deadline) {
            await pause(10);
            [copied, keys] = await browser.evaluate('[window.copied, window.copyKeys]');
          }
        }
        await browser.evaluate('delete document.execCommand');
        const goesOn = await state();
        const box = await browser.evaluate('window.zadania.inputBox()');
        await browser.press('Backspace');
        await browser.press('Backspace');
        await screenWhen('the erased line', (text) => text === 'Podaj numer zadania:');
        await browser.ctrlWithItsCommand('v');
        const withPaste = 'Podaj numer zadania:\n15';
        const pasted = await screenWhen('the pasted number', (text) => text === withPaste);
        if (pasted !== withPaste) {
          const events = await browser.evaluate('window.keyEvents');
          return `copied ${JSON.stringify(copied)} after the Ctrl+C keys ${JSON.stringify(keys)} (the key events: ${events.join(', ')}); after Ctrl+V the screen: ${JSON.stringify(pasted)}`;
        }
        await browser.press('Enter');
        const answer = await wroteBeforeTheKeyWait(
          'the pasted fallback',
          'Podaj numer zadania: \nzadanie nie istnieje',
        );
        const key = pageMayCopy ? 'TEXTAREA kept' : 'TEXTAREA left to the browser';
        return (
          (copied === '15' &&
            keys.join() === key &&
            box === '' &&
            !goesOn.ended &&
            answer === true) ||
          `copied ${JSON.stringify(copied)} after the Ctrl+C keys ${JSON.stringify(keys)} (the key events: ${(await browser.evaluate('window.keyEvents')).join(', ')}), the input box then ${JSON.stringify(box)}, ended ${goesOn.ended}; ${answer}`
        );
      },
    ]);
  }
  // Task 8 asked, then `answer()` typed, then Enter: true when the program
  // answers for 3 and 4 and the screen showed the line as `shown`.
  const task8With = async (answer, shown) => {
    await insertText('8');
    await insertLineBreak();
    await waitFor('task 8', (s) => s.waiting === 'line' && s.output.endsWith('a i b: \n'));
    await answer();
    const screen = await screenWhen('the typed line', (text) => text.endsWith(`\n${shown}`));
    await insertLineBreak();
    const answered = await wroteBeforeTheKeyWait(
      'task 8',
      'Podaj numer zadania: \nPodaj a i b: \nPole: 12\nObwod: 14',
    );
    const expected = `Podaj numer zadania:\n8\nPodaj a i b:\n${shown}`;
    return (
      (screen === expected && answered === true) ||
      `the screen: ${JSON.stringify(screen)}; ${answered}`
    );
  };
  // One character that is not one code unit, typed, then erased by one
  // Backspace, on the screen and in the line alike.
  for (const [what, character] of [
    ['an emoji', '\u{1f600}'],
    ['a letter with a combining mark', 'a\u0328'],
  ]) {
    checks.push([
      `${what}, then Backspace, erases it whole, on the screen and in the line`,
      () =>
        task8With(async () => {
          await insertText('3 ');
          await insertText(character);
          await screenWhen(what, (text) => text.endsWith(character));
          await browser.press('Backspace');
          await insertText('4');
        }, '3 4'),
    ]);
  }
  checks.push([
    "a keyboard's correction replaces the word it corrects",
    () =>
      task8With(async () => {
        await insertText('3 5');
        await browser.evaluate(`(() => {
          const box = document.querySelector('.xterm-helper-textarea');
          const replacing = { inputType: 'insertReplacementText', data: '4', cancelable: true, bubbles: true };
          if (box.dispatchEvent(new InputEvent('beforeinput', replacing))) {
            box.dispatchEvent(new InputEvent('input', replacing));
          }
        })()`);
      }, '3 4'),
  ]);
  checks.push([
    'Ctrl-C ends the run',
    async () => {
      await browser.type('1');
      await browser.press('Enter');
      await waitFor('task 1', (s) => s.waiting === 'line' && s.output.endsWith('liczbe: \n'));
      await browser.ctrl('c');
      const now = await waitFor('the end', (s) => s.ended);
      // The run before this one ended with the same line: the screen is
      // awaited until it shows this run's end.
      const screen = await screenWhen('the end', (text) => text.endsWith('^C' + ENDED));
      return (
        (now.status === 130 && screen.endsWith('^C' + ENDED)) ||
        `status ${now.status}; the screen: ${JSON.stringify(screen)}`
      );
    },
  ]);
  for (const [name, check, undo] of checks) {
    try {
      const result = await check();
      if (result !== true) {
        fail(`${name}: ${result}`);
      }
      if (undo) {
        await undo();
      }
    } catch (error) {
      fail(`${name}: ${error.message}`);
    }
    try {
      await endAndStartAgain(runs, name);
      runs += 1;
    } catch (error) {
      fail(`after "${name}": ${error.message}`);
      await browser.open(url);
      runs = 1;
      await waitFor('the page', readyForInput(runs));
    }
  }
  // The button starts a new run too.
  await browser.paste('15\n');
  await waitFor('the fallback', (s) => s.waiting === 'key');
  await browser.press('k');
  await waitFor('the end', (s) => s.ended);
  await accessibilityViolations('at the end');
  // The button is reached by keyboard: Esc (which starts no new run), then
  // Tab, then Enter.
  await watchTabs();
  await browser.press('Escape');
  await browser.press('Tab');
  const onTheButton = await focused();
  const tabs = await tabsSeen();
  if ((tabMovesFocus && onTheButton !== 'BUTTON#again') || tabs.join() !== 'left to the browser') {
    fail(
      `Esc and Tab at the end: the focus is on ${onTheButton}, not the button (the Tab ${tabs})`,
    );
  }
  if (onTheButton !== 'BUTTON#again') {
    await browser.evaluate("document.getElementById('again').focus()");
  }
  await browser.press('Enter');
  // Firefox driven by automation does not activate a focused button once
  // the focus has been out in the browser's own controls (the Tab check
  // above): there the button is pressed by the test.
  if (engine === 'firefox') {
    await pause(500);
    if ((await state()).runs === runs) {
      console.log('note: Firefox did not activate the focused button by Enter; clicked instead');
      await browser.evaluate("document.getElementById('again').click()");
    }
  }
  await waitFor('a new run by the button', readyForInput(runs + 1));
  runs += 1;
  // The key wait ends, and a new run starts, on inserted text too.
  await browser.paste('15\n');
  await waitFor('the fallback', (s) => s.waiting === 'key');
  await insertText('k');
  await waitFor('the end by inserted text', (s) => s.ended);
  // The text that starts the run and the text after it, given before the
  // new run's program has written anything: shown after its prompt.
  await browser.evaluate(
    "['n', '1', '5'].forEach((text) => document.execCommand('insertText', false, text))",
  );
  await waitFor('a new run by inserted text', readyForInput(runs + 1));
  const typedAhead = 'Podaj numer zadania:\n15';
  const screen = await screenWhen('the new prompt and the text', (text) => text === typedAhead);
  await insertLineBreak();
  const answer = await wroteBeforeTheKeyWait(
    'the fallback',
    'Podaj numer zadania: \nzadanie nie istnieje',
  );
  if (screen !== typedAhead || answer !== true) {
    fail(`text typed as a new run starts: the screen ${JSON.stringify(screen)}; ${answer}`);
  }
  return runs + 1;
}

// What the page shows around the dialogue once the program has asked: no
// loading text, an input box named in Polish, and a cursor that high
// contrast does not paint away (where the browser can be told to force
// colours).
async function checkThePage() {
  const page = await browser.evaluate(`(() => {
    const box = document.querySelector('.xterm-helper-textarea');
    return {
      loading: document.getElementById('loading').hidden,
      label: box.getAttribute('aria-label'),
      font: parseFloat(getComputedStyle(box).fontSize),
    };
  })()`);
  if (!page.loading) {
    fail('the loading text is still shown at the first prompt');
  }
  if (page.label !== 'Odpowiedz: wpisz liczbe i nacisnij Enter') {
    fail(`the input box is named ${JSON.stringify(page.label)}`);
  }
  if (page.font < 16) {
    fail(`the input box's font is ${page.font} px, under the 16 px a phone zooms at`);
  }
  if (browser.forceColours) {
    await browser.forceColours(true);
    await browser.clickTerminal();
    const colours = await browser.evaluate(`(() => {
      const cursor = document.querySelector('.xterm-rows .xterm-cursor');
      const screen = document.querySelector('.xterm-screen');
      return {
        cursor: cursor ? getComputedStyle(cursor).backgroundColor : 'no cursor cell',
        screen: getComputedStyle(document.querySelector('.xterm-viewport')).backgroundColor,
        forced: matchMedia('(forced-colors: active)').matches,
      };
    })()`);
    await browser.forceColours(false);
    if (!colours.forced || colours.cursor === colours.screen) {
      fail(`forced colours (${colours.forced}): the cursor ${colours.cursor} on ${colours.screen}`);
    }
  }
}

// What a screen reader reads of a dialogue (task 8, 3 and 4 typed): each
// line once, as soon as it is there, in the page's log, and nothing of it
// anywhere else that assistive technology sees (where the engine's driver
// shows the accessibility tree, in that tree itself).
async function checkWhatIsRead() {
  const expected = ['Podaj numer zadania: ', '8', 'Podaj a i b: ', '3 4', 'Pole: 12', 'Obwod: 14'];
  const read = await browser.evaluate(`(() => ({
    log: [...document.getElementById('transcript').children].map((line) => line.textContent),
    terminals: document.querySelectorAll('.xterm-accessibility, .live-region').length,
  }))()`);
  if (JSON.stringify(read.log) !== JSON.stringify(expected) || read.terminals !== 0) {
    fail(`read: ${JSON.stringify(read.log)}, and ${read.terminals} readings of the terminal's own`);
  }
  if (browser.accessibilityTree) {
    const texts = [];
    const walk = (node) => {
      texts.push(`${node.role}: ${node.name || ''}`);
      (node.children || []).forEach(walk);
    };
    walk(await browser.accessibilityTree());
    // Each text once, as the text of its line (its inline boxes are parts of it).
    const times = texts.filter((text) => text === 'StaticText: Obwod: 14').length;
    if (times !== 1) {
      fail(
        `the accessibility tree holds "Obwod: 14" ${times} times: ${texts.filter((text) => text.includes('Obwod: 14')).join(' | ')}`,
      );
    }
  }
}

// Served where the site's policy lets no script run, the page still says
// what it is doing and what the site must allow.
async function checkRefusedScripts() {
  const requestsBefore = browser.requests().length;
  const messagesBefore = browser.consoleMessages().length;
  await browser.goto(`${served.url}refused/`);
  await pause(1000);
  const shown = await browser.evaluate(loadingText);
  if (shown.hidden || shown.started || !shown.text.includes('Content-Security-Policy')) {
    fail(`with every script refused: ${JSON.stringify(shown)}`);
  }
  // Its refusals are the point: they are not the page's own.
  browser.requests().splice(requestsBefore);
  browser.consoleMessages().splice(messagesBefore);
}

try {
  const started = Date.now();
  await browser.open(url);
  let runs = 1;
  await waitFor('the first prompt', readyForInput(runs));
  const first = await state();
  if (first.output !== 'Podaj numer zadania: \n') {
    fail(`the first prompt: ${JSON.stringify(first.output)}`);
  }
  const expectedEngine = withoutWebAssembly ? 'javascript' : 'webassembly';
  if (first.engine !== expectedEngine) {
    fail(`the program runs as ${first.engine}, not ${expectedEngine}`);
  }
  await accessibilityViolations('at load');
  await checkThePage();
  await browser.type('8');
  await browser.press('Enter');
  await waitFor('task 8', (s) => s.waiting === 'line' && s.output.endsWith('a i b: \n'));
  await accessibilityViolations('in a dialogue');
  await browser.type('3 4');
  await browser.press('Enter');
  await waitFor('task 8', (s) => s.waiting === 'key');
  await checkWhatIsRead();
  await endAndStartAgain(runs, 'the accessibility checks');
  runs += 1;
  runs = await checkTable(runs);
  runs = await checkTranscripts(runs);
  runs = await checkTyping(runs);
  if (served) {
    await checkRefusedScripts();
  }
  // Nothing was asked of any other origin.
  const requested = [
    ...browser.requests(),
    ...(await browser.evaluate(
      "performance.getEntriesByType('resource').map((entry) => entry.name)",
    )),
  ];
  const elsewhere = requested.filter(
    (address) =>
      !address.startsWith('data:') &&
      !(served ? address.startsWith(served.url) : address.startsWith('file:')),
  );
  if (elsewhere.length > 0) {
    fail(`requests outside the page's origin: ${elsewhere.join(', ')}`);
  }
  const refused = browser
    .consoleMessages()
    .filter((text) => /Content.Security.Policy|Refused to/i.test(text));
  if (refused.length > 0) {
    fail(`the policy refused: ${refused.map((text) => text.slice(0, 200)).join(' | ')}`);
  }
  console.log(
    `${engineName} from ${origin}${served ? ' under its policy' : ''}: ${cases.dialogues.length} dialogues, ${cases.transcripts.length} transcripts, the typing, key-wait, end, new-run and Ctrl-C checks, ${runs} runs in ${Date.now() - started} ms`,
  );
} catch (error) {
  fail(error.stack || String(error));
} finally {
  await browser.close();
  if (served) {
    served.server.close();
  }
}
if (failures.length > 0) {
  console.log(`${failures.length} failures`);
  process.exit(1);
}
