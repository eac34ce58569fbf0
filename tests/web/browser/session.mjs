// What the browser checks share: the page's state and screen awaited, a
// run ended and the next started, text inserted as on-screen keyboards
// insert it, axe-core's rules, and the Tab keys watched.
export function makeSession({ browser, axeSource, fail }) {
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
  return {
    browser,
    state,
    waitFor,
    fail,
    readyForInput,
    screenWhen,
    ENDED,
    endAndStartAgain,
    insertText,
    insertLineBreak,
    lines,
    focused,
    pause,
    accessibilityViolations,
    wroteBeforeTheKeyWait,
    fallbackTyped,
    watchTabs,
    tabsSeen,
  };
}
