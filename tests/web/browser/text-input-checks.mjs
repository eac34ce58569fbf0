// Text that is not one key: a character of more than one code unit erased
// whole, a keyboard's correction, and Ctrl-C ending the run.
// Each check is [name, check]: the check returns true or what it saw.
export function textInputChecks(session) {
  const {
    browser,
    waitFor,
    screenWhen,
    ENDED,
    insertText,
    insertLineBreak,
    wroteBeforeTheKeyWait,
  } = session;
  const checks = [];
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
  return checks;
}
