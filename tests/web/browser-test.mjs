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
import { makeSession } from './browser/session.mjs';
import { typingChecks } from './browser/typing-checks.mjs';
import { keyboardChecks, tabMovesFocusIn } from './browser/keyboard-checks.mjs';
import { textInputChecks } from './browser/text-input-checks.mjs';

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

const session = makeSession({ browser, axeSource, fail });
const {
  state,
  waitFor,
  readyForInput,
  screenWhen,
  endAndStartAgain,
  insertText,
  insertLineBreak,
  focused,
  pause,
  accessibilityViolations,
  wroteBeforeTheKeyWait,
  watchTabs,
  tabsSeen,
} = session;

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

// Typing as at a terminal in line mode, and the ends of a run.
async function checkTyping(runs) {
  const checks = [
    ...typingChecks(session),
    ...keyboardChecks(session, engine),
    ...textInputChecks(session),
  ];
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
  if (
    (tabMovesFocusIn(engine) && onTheButton !== 'BUTTON#again') ||
    tabs.join() !== 'left to the browser'
  ) {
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
