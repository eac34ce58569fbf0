// How the page is drawn for pupils who set their browser or system so:
// a larger text size in the browser's settings (not only the zoom) makes
// the terminal's text larger too; less motion stops the cursor's blinking
// and every other animation; forced colours (high contrast) draw the cursor
// in an opaque colour of its own. Each in a browser started with that
// setting, beside one started as it comes.
// Usage: node display-test.mjs ENGINE PAGE
import { pathToFileURL } from 'node:url';
import { driverFor } from './drivers.mjs';

const [engine, pagePath] = process.argv.slice(2);
if (!pagePath) {
  console.error('usage: node display-test.mjs ENGINE PAGE');
  process.exit(2);
}
const url = pathToFileURL(pagePath).href;
const failures = [];
const fail = (what) => {
  failures.push(what);
  console.log(`FAIL ${what}`);
};
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The page as drawn at the first prompt, with the focus in the terminal: a
// row's height, what moves, and the cursor's colour on the screen's.
async function drawn(options) {
  const browser = await driverFor(engine, options);
  try {
    await browser.open(url);
    await browser.waitFor('the first prompt', (s) => s.waiting === 'line');
    if (options.emulatedForcedColours) {
      await browser.forceColours(true);
    }
    await browser.clickTerminal();
    await pause(700); // a blink's first turn
    return await browser.evaluate(`(() => {
      const cursor = document.querySelector('.xterm-rows .xterm-cursor');
      return {
        row: document.querySelector('.xterm-rows > div').getBoundingClientRect().height,
        animations: document.getAnimations().length,
        blinking: document.querySelectorAll('.xterm-cursor-blink').length,
        cursor: cursor ? getComputedStyle(cursor).backgroundColor : 'no cursor cell',
        screen: getComputedStyle(document.querySelector('.xterm-viewport')).backgroundColor,
        forced: matchMedia('(forced-colors: active)').matches,
      };
    })()`);
  } finally {
    await browser.close();
  }
}

// The alpha of a computed colour: rgb() is opaque, rgba() says its own.
const alphaOf = (colour) => {
  const parts = colour.match(/^rgba?\(([^)]*)\)$/);
  if (parts === null) {
    return 0;
  }
  const values = parts[1].split(/[ ,/]+/).filter((value) => value !== '');
  return values.length === 4 ? Number(values[3]) : 1;
};

try {
  const usual = await drawn({});
  if (usual.blinking === 0) {
    fail(`as the browser comes, the cursor does not blink: ${JSON.stringify(usual)}`);
  }

  const larger = await drawn({ textSize: 32 });
  if (!(larger.row >= 1.5 * usual.row)) {
    fail(`with the text size at 32 px, a row is ${larger.row} px high, at 16 px ${usual.row} px`);
  }

  const still = await drawn({ reducedMotion: true });
  if (still.blinking !== 0 || still.animations !== 0) {
    fail(`with less motion: ${still.blinking} blinking cursors, ${still.animations} animations`);
  }

  const contrast = await drawn(
    engine === 'chromium' ? { emulatedForcedColours: true } : { forcedColours: true },
  );
  if (!contrast.forced || contrast.cursor === contrast.screen || alphaOf(contrast.cursor) < 1) {
    fail(
      `forced colours (${contrast.forced}): the cursor ${contrast.cursor} on ${contrast.screen}`,
    );
  }
  console.log(
    `${engine}: a row ${usual.row} px high, ${larger.row} px at the text size 32; with less motion ${still.blinking} blinking; forced colours: the cursor ${contrast.cursor} on ${contrast.screen}`,
  );
} catch (error) {
  fail(error.stack || String(error));
}
if (failures.length > 0) {
  console.log(`${failures.length} failures`);
  process.exit(1);
}
