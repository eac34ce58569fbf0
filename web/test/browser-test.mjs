// The web edition in a real browser: Chromium and Firefox driven headless by
// puppeteer-core, WebKitGTK through its WebDriver (under Xvfb). The page is
// opened from file:// or from a static server on 127.0.0.1, and checked as a
// pupil uses it: every dialogue of the table and every transcript of the
// documents (the bytes the program wrote, not a screenshot), the typing
// rules, the key wait, the end and a new run, Ctrl-C, and that no request
// leaves the page's origin.
// Usage: node browser-test.mjs chromium|firefox|webkit file|http PAGE CASES_JSON
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { driverFor } from './drivers.mjs';

const [engine, origin, pagePath, casesPath] = process.argv.slice(2);
if (!engine || !origin || !pagePath || !casesPath) {
  console.error('usage: node browser-test.mjs chromium|firefox|webkit file|http PAGE CASES_JSON');
  process.exit(2);
}
const cases = JSON.parse(readFileSync(casesPath, 'utf8'));
const failures = [];
const fail = (what) => {
  failures.push(what);
  console.log(`FAIL ${what}`);
};

// NaN's sign is the processor's and the engine's (x86 sets it, ARM does not).
const nanAlike = (text) => text.replace(/-nan/g, 'nan');

// A static server for the page's folder on 127.0.0.1, on a free port.
async function serve(path) {
  const body = readFileSync(path);
  const server = createServer((request, response) => {
    if (request.url === '/' || request.url === '/index.html') {
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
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
const browser = await driverFor(engine);

const state = () => browser.evaluate('window.zadania && { ...window.zadania }');

async function waitFor(what, condition, limit = 10000) {
  const deadline = Date.now() + limit;
  for (;;) {
    const now = await state();
    if (now && condition(now)) {
      return now;
    }
    if (Date.now() > deadline) {
      throw new Error(`${what}: not within ${limit} ms; the page: ${JSON.stringify(now)}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

const readyForInput = (runs) => (s) => s.runs === runs && s.waiting === 'line';

// The terminal's screen, each line without its trailing spaces, once it has
// taken in everything written to it: it draws what it is given a moment later.
async function screenWhen(what, condition, limit = 3000) {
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
  let now = await waitFor(`${name}: the key wait or the end`, (s) => s.waiting === 'key' || s.ended);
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
      fail(`table ${dialogue.id}: wrote ${JSON.stringify(ended.output)}`);
    }
    if (ended.status !== 0) {
      fail(`table ${dialogue.id}: ended with ${ended.status} ${ended.error}`);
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
        await waitFor(`${transcript.name}: ${JSON.stringify(written)}`, (s) => s.waiting === 'line' && s.output === written);
        await browser.type(step.typed.replace(/\n$/, ''));
        await browser.press('Enter');
      }
      written += transcript.writtenLast;
      await waitFor(`${transcript.name}: the key wait`, (s) => s.waiting === 'key' && s.output === written);
    } catch (error) {
      fail(`transcript ${error.message}`);
    }
    await endAndStartAgain(runs, transcript.name);
    runs += 1;
  }
  return runs;
}

// True when the program comes to its key wait having written `expected`,
// else what it wrote.
async function wroteBeforeTheKeyWait(what, expected) {
  const now = await waitFor(what, (s) => s.waiting === 'key');
  return now.output === expected || `wrote ${JSON.stringify(now.output)}`;
}

// Typing as at a terminal in line mode, and the ends of a run.
async function checkTyping(runs) {
  const checks = [
    ['characters are shown as they are typed', async () => {
      await browser.type('12');
      const expected = 'Podaj numer zadania:\n12';
      const screen = await screenWhen('the typed characters', (text) => text === expected);
      return screen === expected || `the screen: ${JSON.stringify(screen)}`;
    }, async () => {
      await browser.press('Backspace');
      await browser.press('Backspace');
      await browser.type('15');
      await browser.press('Enter');
    }],
    ['Backspace erases the last character', async () => {
      await browser.type('19');
      await browser.press('Backspace');
      await browser.type('8');
      await browser.press('Enter');
      const now = await waitFor('task 18', (s) => s.waiting === 'line' && s.output.length > 22);
      return now.output === 'Podaj numer zadania: \nPodaj predkosc (km): \n' || `wrote ${JSON.stringify(now.output)}`;
    }, async () => {
      await browser.type('66');
      await browser.press('Enter');
    }],
    ['a paste counts as typing', async () => {
      await browser.paste('8 3 4\n');
      return wroteBeforeTheKeyWait('task 8', 'Podaj numer zadania: \nPodaj a i b: \nPole: 12\nObwod: 14');
    }],
    ['Ctrl-D on an empty line ends the input', async () => {
      await browser.type('1');
      await browser.press('Enter');
      await waitFor('task 1', (s) => s.waiting === 'line' && s.output.endsWith('liczbe: \n'));
      await browser.ctrl('d');
      return wroteBeforeTheKeyWait('the end of input', 'Podaj numer zadania: \nPodaj liczbe: \nPodaj druga liczbe: \n0 + 0 = 0');
    }],
    ['a line typed before the key wait does not end it', async () => {
      await browser.type('1 2 3 X');
      await browser.press('Enter');
      await waitFor('the key wait', (s) => s.waiting === 'key');
      await new Promise((resolve) => setTimeout(resolve, 300));
      const now = await state();
      return (now.waiting === 'key' && !now.ended) || 'the wait ended without a key';
    }],
  ];
  for (const key of [['a letter', () => browser.press('k')], ['an arrow key', () => browser.press('ArrowUp')], ['Esc', () => browser.press('Escape')]]) {
    checks.push([`${key[0]} ends the key wait, unshown`, async () => {
      await browser.paste('1 2 3\n');
      await waitFor('the key wait', (s) => s.waiting === 'key');
      const before = await screenWhen('the answer', (text) => text.endsWith('2 + 3 = 5'));
      await key[1]();
      const now = await waitFor('the end', (s) => s.ended);
      const after = await screenWhen('the end', (text) => text.endsWith(ENDED));
      const shown = after === before + ENDED;
      return (now.status === 0 && shown) || `status ${now.status}; the screen after: ${JSON.stringify(after)}`;
    }]);
  }
  checks.push(['Ctrl-C ends the run', async () => {
    await browser.type('1');
    await browser.press('Enter');
    await waitFor('task 1', (s) => s.waiting === 'line' && s.output.endsWith('liczbe: \n'));
    await browser.ctrl('c');
    const now = await waitFor('the end', (s) => s.ended);
    const screen = await screenWhen('the end', (text) => text.endsWith(ENDED));
    return (now.status === 130 && screen.endsWith('^C' + ENDED)) || `status ${now.status}; the screen: ${JSON.stringify(screen)}`;
  }]);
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
  await browser.evaluate("document.getElementById('again').click()");
  await waitFor('a new run by the button', readyForInput(runs + 1));
  return runs + 1;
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
  runs = await checkTable(runs);
  runs = await checkTranscripts(runs);
  runs = await checkTyping(runs);
  // Nothing was asked of any other origin.
  const requested = [...browser.requests(), ...(await browser.evaluate("performance.getEntriesByType('resource').map((entry) => entry.name)"))];
  const elsewhere = requested.filter((address) => !address.startsWith('data:') && !(served ? address.startsWith(served.url) : address.startsWith('file:')));
  if (elsewhere.length > 0) {
    fail(`requests outside the page's origin: ${elsewhere.join(', ')}`);
  }
  console.log(`${engine} from ${origin}: ${cases.dialogues.length} dialogues, ${cases.transcripts.length} transcripts, the typing, key-wait, end, new-run and Ctrl-C checks, ${runs} runs in ${Date.now() - started} ms`);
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
