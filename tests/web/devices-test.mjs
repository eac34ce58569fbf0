// The web edition on the devices pupils use, in Chromium's device emulation
// (a tablet and a phone, portrait and landscape) driven through the DevTools
// protocol: a tap brings the terminal's keyboard; a whole dialogue typed as
// on-screen keyboards type it (text inserted with no key event; Android's
// keyCode 229 followed by the text, at 0 to 300 ms apart, and its Backspace
// as deleteContentBackward; IME commits) gives the same bytes and the same
// screen as typed keys; turning the device keeps every line of the answer;
// and with JavaScript off the page says that it needs it.
// Usage: node devices-test.mjs PAGE ROUNDS
import { pathToFileURL } from 'node:url';
import { KnownDevices } from 'puppeteer-core';
import { driverFor } from './drivers.mjs';

const [pagePath, roundsText] = process.argv.slice(2);
if (!pagePath) {
  console.error('usage: node devices-test.mjs PAGE ROUNDS');
  process.exit(2);
}
const rounds = Number(roundsText || 20);
const url = pathToFileURL(pagePath).href;
const failures = [];
const fail = (what) => {
  failures.push(what);
  console.log(`FAIL ${what}`);
};
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const browser = await driverFor('chromium');
const { page } = browser;
const cdp = await page.createCDPSession();
const { state, waitFor } = browser;

// Task 8 with 3 and 4, and a digit typed and erased on the way.
const dialogue = ['8', '\n', '3', ' ', '9', '\b', '4', '\n'];
const answer = 'Podaj numer zadania: \nPodaj a i b: \nPole: 12\nObwod: 14';

// Each way of typing one input: a character, a line break ('\n') or a
// Backspace ('\b').
const key = async (input) => {
  const name = { '\n': 'Enter', '\b': 'Backspace' }[input] || input;
  await page.keyboard.press(name);
};
const insertedText = async (input) => {
  if (input === '\b') {
    await cdp.send('Input.dispatchKeyEvent', {
      type: 'rawKeyDown',
      key: 'Backspace',
      windowsVirtualKeyCode: 8,
    });
    await cdp.send('Input.dispatchKeyEvent', {
      type: 'keyUp',
      key: 'Backspace',
      windowsVirtualKeyCode: 8,
    });
  } else {
    await cdp.send('Input.insertText', { text: input });
  }
};
// Android's keyboards: keydown with keyCode 229, then, `apart` ms later,
// the text (or, for Backspace, deleteContentBackward), then keyup.
const android = (apart) => async (input) => {
  const unidentified = {
    key: 'Unidentified',
    code: '',
    windowsVirtualKeyCode: 229,
    nativeVirtualKeyCode: 229,
  };
  await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...unidentified });
  if (apart > 0) {
    await pause(apart);
  }
  if (input === '\b') {
    await page.evaluate(
      `document.querySelector('textarea').dispatchEvent(new InputEvent('beforeinput', { inputType: 'deleteContentBackward', cancelable: true, bubbles: true }))`,
    );
  } else {
    await cdp.send('Input.insertText', { text: input });
  }
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...unidentified });
};
// An IME: the text composed, then committed.
const ime = async (input) => {
  if (input === '\n' || input === '\b') {
    await key(input);
    return;
  }
  await cdp.send('Input.imeSetComposition', { text: input, selectionStart: 1, selectionEnd: 1 });
  await cdp.send('Input.insertText', { text: input });
};

// One run typed one way: what the program wrote and what the screen shows
// at the key wait; then the wait ended and a new run started, the same way.
async function typedRun(typeOne) {
  const runs = (await state()).runs;
  for (const input of dialogue) {
    await typeOne(input);
  }
  const now = await waitFor(
    'the key wait',
    (s) => s.waiting === 'key' && s.output.length >= answer.length,
  );
  // The terminal draws what it is given a moment later.
  let screen = '';
  for (let tries = 0; tries < 300 && !screen.endsWith('Obwod: 14'); tries += 1) {
    screen = await page.evaluate('window.zadania.screen()');
    await pause(10);
  }
  const box = await page.evaluate('window.zadania.inputBox()');
  await typeOne('k');
  await waitFor('the end', (s) => s.ended);
  await typeOne('n');
  await waitFor('a new run', (s) => s.runs === runs + 1 && s.waiting === 'line');
  return { output: now.output, screen, box };
}

const devices = [
  ['Pixel 5', KnownDevices['Pixel 5']],
  ['Pixel 5 landscape', KnownDevices['Pixel 5 landscape']],
  ['iPad', KnownDevices['iPad']],
  ['iPad landscape', KnownDevices['iPad landscape']],
];
const ways = [
  ['inserted text', insertedText],
  ...[0, 5, 20, 50, 300].map((apart) => [
    `keyCode 229 then the text ${apart} ms later`,
    android(apart),
  ]),
  ['IME commits', ime],
];

try {
  let first = true;
  for (const [deviceName, device] of devices) {
    await page.emulate(device);
    await page.goto(url);
    await waitFor(`${deviceName}: the first prompt`, (s) => s.waiting === 'line');
    // A tap on the terminal gives it the focus, which brings the keyboard.
    await page.evaluate('document.activeElement.blur()');
    const box = await page.$eval('#terminal', (element) => {
      const { x, y, width, height } = element.getBoundingClientRect();
      return { x: x + width / 2, y: y + height / 2 };
    });
    await page.touchscreen.tap(box.x, box.y);
    const focused = await page.evaluate('document.activeElement.tagName');
    if (focused !== 'TEXTAREA') {
      fail(`${deviceName}: a tap leaves the focus on ${focused}`);
      await page.focus('textarea');
    }
    // No hint of an Esc key that a touch screen does not have; a keyboard
    // drawn over the page makes the page smaller, not the cursor row hidden.
    const phone = await page.evaluate(`({
      hint: getComputedStyle(document.getElementById('keyboard-hint')).display,
      viewport: document.querySelector('meta[name=viewport]').content,
    })`);
    if (phone.hint !== 'none' || !phone.viewport.includes('interactive-widget=resizes-content')) {
      fail(`${deviceName}: the Esc hint is shown (${phone.hint}), the viewport: ${phone.viewport}`);
    }
    // A keyboard's key that an on-screen keyboard does not have (Esc): the
    // tablet has a keyboard, and the hint is shown.
    await page.keyboard.press('Escape');
    const withKeyboard = await page.evaluate(
      "getComputedStyle(document.getElementById('keyboard-hint')).display",
    );
    if (withKeyboard === 'none') {
      fail(`${deviceName}: after Esc on a keyboard, the Esc hint is still hidden`);
    }
    const reference = await typedRun(key);
    if (reference.output !== answer) {
      fail(`${deviceName}: typed keys wrote ${JSON.stringify(reference.output)}`);
    }
    // Every way in 20 rounds on the first device, in 2 on the others.
    for (const [wayName, typeOne] of ways) {
      const times = first ? rounds : 2;
      let wrong = 0;
      for (let round = 0; round < times; round += 1) {
        const got = await typedRun(typeOne);
        if (got.output !== reference.output || got.screen !== reference.screen || got.box !== '') {
          wrong += 1;
          if (wrong === 1) {
            fail(
              `${deviceName}, ${wayName}, round ${round + 1}: wrote ${JSON.stringify(got.output)}, the screen ${JSON.stringify(got.screen)}, the input box ${JSON.stringify(got.box)}`,
            );
          }
        }
      }
      console.log(`${deviceName}, ${wayName}: ${times - wrong} of ${times} rounds as typed keys`);
    }
    first = false;
  }

  // Turning a tablet at the key wait keeps every line of the answer.
  await page.emulate(KnownDevices['iPad landscape']);
  await page.goto(url);
  await waitFor('the first prompt', (s) => s.waiting === 'line');
  await page.evaluate("window.zadania.pipe('7\\n1 2 3\\n')");
  await waitFor('task 7', (s) => s.waiting === 'key');
  const before = await page.evaluate('window.zadania.lines()');
  for (const device of ['Pixel 5', 'iPad', 'Pixel 5 landscape']) {
    await page.emulate(KnownDevices[device]);
    await pause(300);
    const now = await page.evaluate('window.zadania.lines()');
    if (now !== before || !now.endsWith('Dlugosci wszystkich bokow to 24')) {
      fail(`turned to ${device}: ${JSON.stringify(now)}`);
    }
  }

  // At the end on a phone the button stands below the text, not over it.
  await page.emulate(KnownDevices['Pixel 5']);
  await page.goto(url);
  await waitFor('the first prompt', (s) => s.waiting === 'line');
  await page.evaluate("window.zadania.pipe('15\\n')");
  await waitFor('the key wait', (s) => s.waiting === 'key');
  await page.keyboard.press('k');
  await waitFor('the end', (s) => s.ended);
  const overlap = await page.evaluate(`(() => {
    const button = document.getElementById('again').getBoundingClientRect();
    const text = document.querySelector('#terminal').getBoundingClientRect();
    return button.top < text.bottom && button.bottom > text.top;
  })()`);
  if (overlap) {
    fail('on a phone the button covers the terminal');
  }

  // Printed, the dialogue is black on white.
  await page.emulateMediaType('print');
  const colours = await page.evaluate(`(() => {
    const rows = getComputedStyle(document.querySelector('.xterm-rows'));
    const body = getComputedStyle(document.body);
    return rows.color + ' on ' + body.backgroundColor;
  })()`);
  if (colours !== 'rgb(0, 0, 0) on rgb(255, 255, 255)') {
    fail(`printed, the dialogue is ${colours}`);
  }
  // Nothing of the terminal prints dark (its scroll bar's track was a black
  // bar along the right edge).
  const dark = await page.evaluate(`(() => {
    const darkOnes = [];
    for (const element of document.querySelectorAll('#terminal, #terminal *')) {
      const box = element.getBoundingClientRect();
      const colour = getComputedStyle(element).backgroundColor.match(/[\\d.]+/g).map(Number);
      const [red, green, blue, alpha = 1] = colour;
      if (box.width > 0 && box.height > 0 && alpha > 0.1 && red + green + blue < 384) {
        darkOnes.push(element.className + ': ' + getComputedStyle(element).backgroundColor);
      }
    }
    return darkOnes;
  })()`);
  if (dark.length > 0) {
    fail(`printed, parts of the terminal are dark: ${dark.join('; ')}`);
  }
  await page.emulateMediaType(null);

  // A browser that can run neither build: the page says so once, in Polish,
  // and a key does not try again.
  const blocked = await browser.page.browser().newPage();
  await blocked.evaluateOnNewDocument(`
    delete window.WebAssembly;
    Object.defineProperty(window, 'createZadaniaWithoutWebAssembly', {
      get: () => undefined,
      set: () => {},
    });
  `);
  await blocked.goto(url);
  const failed = async () =>
    blocked.evaluate('({ ...window.zadania, shown: window.zadania.screen() })');
  let now = await failed();
  for (let tries = 0; tries < 300 && !now.ended; tries += 1) {
    await pause(10);
    now = await failed();
  }
  await blocked.focus('textarea');
  await blocked.keyboard.press('k');
  await blocked.keyboard.press('n');
  await pause(300);
  now = await failed();
  const message = 'Ta przegladarka nie moze uruchomic programu';
  if (
    !now.ended ||
    now.shown.split(message).length !== 2 ||
    now.runs !== 1 ||
    now.engine !== 'javascript'
  ) {
    fail(`without any build that runs: ${JSON.stringify(now)}`);
  }
  await blocked.close();

  // With JavaScript off the page says so, in Polish.
  await page.setJavaScriptEnabled(false);
  await page.goto(url);
  const tree = JSON.stringify(await page.accessibility.snapshot());
  if (!tree.includes('Ta strona potrzebuje JavaScriptu')) {
    fail(`with JavaScript off the page shows: ${tree.slice(0, 300)}`);
  }
  await page.setJavaScriptEnabled(true);
} catch (error) {
  fail(error.stack || String(error));
} finally {
  await browser.close();
}
if (failures.length > 0) {
  console.log(`${failures.length} failures`);
  process.exit(1);
}
console.log(
  'the devices: every way of typing as typed keys, turning, the button, printing, no build that runs, JavaScript off',
);
