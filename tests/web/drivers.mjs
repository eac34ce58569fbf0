// One small interface over the browsers the tests drive: open a page, run a
// script in it, type, press a key, paste, and the requests the page made.
// Chromium and Firefox through puppeteer-core (Firefox over WebDriver BiDi),
// WebKitGTK through WebKitWebDriver and selenium-webdriver. The browsers are
// the system's, found on PATH or named by CHROMIUM, FIREFOX, WEBKIT_DRIVER.
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createServer } from 'node:net';

export function findProgram(names) {
  for (const name of names) {
    try {
      return execFileSync('sh', ['-c', 'command -v "$1"', 'sh', name], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  return null;
}

const asRoot = process.getuid?.() === 0;

// withoutWebAssembly: the browser as a locked-down one runs, with no
// WebAssembly (V8 without its JIT; Firefox's wasm turned off). textSize:
// the browser's text size in its settings, in px (16 by default).
// forcedColours: Firefox with its own colours always (as high contrast
// forces them; Chromium's are emulated, see forceColours below).
// reducedMotion: the system's setting for less motion.
async function puppeteerDriver(
  engine,
  {
    withoutWebAssembly = false,
    textSize = null,
    forcedColours = false,
    reducedMotion = false,
  } = {},
) {
  const { default: puppeteer } = await import('puppeteer-core');
  const profile = mkdtempSync(join(tmpdir(), `zadania-${engine}-`));
  if (engine === 'chromium' && textSize !== null) {
    mkdirSync(join(profile, 'Default'));
    writeFileSync(
      join(profile, 'Default', 'Preferences'),
      JSON.stringify({ webkit: { webprefs: { default_font_size: textSize } } }),
    );
  }
  const options =
    engine === 'chromium'
      ? {
          executablePath: process.env.CHROMIUM || findProgram(['chromium', 'chromium-browser']),
          headless: true,
          userDataDir: profile,
          // The machine's closed network: no background connections.
          args: [
            '--disable-gpu',
            '--disable-quic',
            '--no-first-run',
            '--disable-background-networking',
            '--disable-component-update',
            '--disable-sync',
            // Chromium's sandbox does not start as root.
            ...(asRoot ? ['--no-sandbox'] : []),
            ...(withoutWebAssembly ? ['--js-flags=--jitless'] : []),
            ...(reducedMotion ? ['--force-prefers-reduced-motion'] : []),
          ],
        }
      : {
          browser: 'firefox',
          executablePath: process.env.FIREFOX || findProgram(['firefox-esr', 'firefox']),
          headless: true,
          userDataDir: profile,
          extraPrefsFirefox: {
            'network.captive-portal-service.enabled': false,
            'browser.safebrowsing.update.enabled': false,
            'app.update.enabled': false,
            ...(withoutWebAssembly ? { 'javascript.options.wasm': false } : {}),
            ...(textSize !== null ? { 'font.size.variable.x-western': textSize } : {}),
            ...(forcedColours ? { 'browser.display.document_color_use': 2 } : {}),
            ...(reducedMotion ? { 'ui.prefersReducedMotion': 1 } : {}),
          },
        };
  const browser = await puppeteer.launch(options);
  const page = await browser.newPage();
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  const messages = [];
  page.on('console', (message) => messages.push(message.text()));
  let protocol = null;
  return {
    page, // for what only this engine's protocol can do
    async open(url) {
      await page.goto(url);
      await page.focus('textarea');
    },
    goto: (url) => page.goto(url),
    evaluate: (script) => page.evaluate(script),
    type: (text) => page.keyboard.type(text),
    press: (key) => page.keyboard.press(key),
    async ctrl(letter) {
      await page.keyboard.down('Control');
      await page.keyboard.press(letter);
      await page.keyboard.up('Control');
    },
    // Ctrl+C and Ctrl+V as the browser takes them: Chromium acts on a
    // shortcut from the protocol only when told its command.
    async ctrlWithItsCommand(letter) {
      const command = { c: 'copy', v: 'paste' }[letter];
      await page.keyboard.down('Control');
      await page.keyboard.press(
        `Key${letter.toUpperCase()}`,
        engine === 'chromium' ? { commands: [command] } : {},
      );
      await page.keyboard.up('Control');
    },
    clickTerminal: () => page.click('#terminal'),
    async shiftTab() {
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
    },
    paste: (text) => page.evaluate(pasteScript(text)),
    resize: (width, height) => page.setViewport({ width, height }),
    // High contrast, as Windows' contrast themes force colours (Chromium's
    // emulation alone paints with the system's colours).
    forceColours:
      engine === 'chromium'
        ? async (on) => {
            // The emulation lasts as long as the session that asked for it.
            protocol = protocol || (await page.createCDPSession());
            await protocol.send('Emulation.setEmulatedMedia', {
              features: [{ name: 'forced-colors', value: on ? 'active' : 'none' }],
            });
          }
        : null,
    requests: () => requests,
    consoleMessages: () => messages,
    // What assistive technology is given (Chromium's own tree; Firefox's
    // protocol has none).
    accessibilityTree:
      engine === 'chromium' ? () => page.accessibility.snapshot({ interestingOnly: false }) : null,
    async close() {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A paste as the browser delivers it to the terminal's text area: a paste
// event whose clipboard holds the text (made by hand, as not every engine
// lets a page construct a ClipboardEvent with its data).
function pasteScript(text) {
  return `(() => {
    const paste = new Event('paste', { bubbles: true, cancelable: true });
    Object.defineProperty(paste, 'clipboardData', { value: { getData: () => ${JSON.stringify(text)} } });
    document.querySelector('textarea').dispatchEvent(paste);
  })()`;
}

// A script for evaluate(): the page's loading text as a pupil sees it
// (shown or hidden, its words) and whether the page's script has run.
export const loadingText = `(() => {
  const loading = document.getElementById('loading');
  return {
    hidden: loading.hidden || getComputedStyle(loading).display === 'none',
    text: loading.textContent,
    started: Boolean(window.zadania),
  };
})()`;

// A port on 127.0.0.1 that nothing listens on now.
export async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

async function webkitDriver() {
  const { Builder, By, Key } = await import('selenium-webdriver');
  const driverPath = process.env.WEBKIT_DRIVER || findProgram(['WebKitWebDriver']);
  const port = await freePort();
  const service = spawn(driverPath, [`--port=${port}`, '--host=127.0.0.1'], { stdio: 'ignore' });
  const server = `http://127.0.0.1:${port}`;
  let driver = null;
  for (let tries = 0; driver === null; tries += 1) {
    try {
      driver = await new Builder()
        .usingServer(server)
        .withCapabilities({
          browserName: 'MiniBrowser',
          'webkitgtk:browserOptions': { args: ['--automation'] },
        })
        .build();
    } catch (error) {
      if (tries > 50) {
        service.kill();
        throw error;
      }
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  const keys = {
    Enter: Key.ENTER,
    Backspace: Key.BACK_SPACE,
    ArrowUp: Key.ARROW_UP,
    Escape: Key.ESCAPE,
    Tab: Key.TAB,
  };
  const send = async (...sequence) => {
    await driver
      .switchTo()
      .activeElement()
      .sendKeys(...sequence);
  };
  return {
    async open(url) {
      await driver.get(url);
      await driver.executeScript("document.querySelector('textarea').focus()");
    },
    goto: (url) => driver.get(url),
    evaluate: (script) => driver.executeScript(`return (${script});`),
    type: (text) => send(text),
    press: (key) => send(keys[key] || key),
    ctrl: (letter) => send(Key.chord(Key.CONTROL, letter)),
    ctrlWithItsCommand: (letter) => send(Key.chord(Key.CONTROL, letter)),
    shiftTab: () => send(Key.chord(Key.SHIFT, Key.TAB)),
    clickTerminal: () => driver.findElement(By.css('#terminal')).click(),
    paste: (text) => driver.executeScript(pasteScript(text)),
    // The window's outer size; the page's width follows it.
    resize: (width, height) => driver.manage().window().setRect({ width, height }),
    requests: () => [],
    consoleMessages: () => [],
    async close() {
      await driver.quit();
      service.kill();
    },
  };
}

// The page's state as it tells it (window.zadania), and a wait for it to
// come to a condition, which fails naming what was awaited and the state.
function withPageState(driver) {
  const state = () => driver.evaluate('window.zadania && { ...window.zadania }');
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
  return { ...driver, state, waitFor };
}

export async function driverFor(engine, options = {}) {
  if (engine === 'chromium' || engine === 'firefox') {
    return withPageState(await puppeteerDriver(engine, options));
  }
  if (engine === 'webkit') {
    return withPageState(await webkitDriver());
  }
  throw new Error(`no such engine: ${engine}`);
}
