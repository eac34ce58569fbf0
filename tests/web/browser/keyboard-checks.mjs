// The keyboard's ways out of the terminal and back (Esc, Tab, Shift+Tab),
// and Ctrl+C over a selection copying it while the run goes on.
// Each check is [name, check]: the check returns true or what it saw.

// The focus moves by Tab as automation drives it in Chromium and Firefox,
// not in WebKitGTK's WebDriver: there the page is checked to leave the Tab
// to the browser. Shift+Tab back from the browser's own controls is seen
// in Chromium alone, whose headless window has none; elsewhere the test
// comes back by clicking the terminal.
export const tabMovesFocusIn = (engine) => engine !== 'webkit';

export function keyboardChecks(session, engine) {
  const {
    browser,
    state,
    screenWhen,
    focused,
    pause,
    wroteBeforeTheKeyWait,
    fallbackTyped,
    watchTabs,
    tabsSeen,
  } = session;
  const checks = [];
  const tabMovesFocus = tabMovesFocusIn(engine);
  const tabComesBack = engine === 'chromium';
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
  return checks;
}
