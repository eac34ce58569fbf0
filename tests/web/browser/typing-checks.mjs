// Typing as at a terminal in line mode: characters shown, Backspace, a
// paste, Ctrl-D, the key wait and its keys, text inserted without key
// events, a paste longer than the dialogue, and the screen's width changed.
// Each check is [name, check, undo]: the check returns true or what it saw.
export function typingChecks(session) {
  const {
    browser,
    state,
    waitFor,
    screenWhen,
    ENDED,
    insertText,
    insertLineBreak,
    lines,
    pause,
    wroteBeforeTheKeyWait,
    fallbackTyped,
  } = session;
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
  return checks;
}
