#!/usr/bin/env python3
"""The key wait of zadania.exe on the Windows console, under Wine on a
pseudo-terminal of the test's own, driven by pexpect as a user would type.

Wine draws its console with escape sequences (a space is a cursor move), so
the screen is compared with them and all white space taken out; the exact
bytes of every dialogue are the piped tests' business. Under Wine, function
keys and Esc alone do not reach _getch (that is Wine's console, not the
program), so they are left out here.

Arguments: the case to run, the wine launcher, zadania.exe. The Wine
settings (WINEPREFIX and the rest) come from the environment."""
import os
import re
import subprocess
import sys
import time

import pexpect

SEQUENCES_AND_SPACE = re.compile(rb"\x1b(\[[0-?]*[ -/]*[@-~]|\][^\x07]*(\x07|\x1b\\)|[@-Z\\-_])|\s")


class Console:
    """zadania.exe run from a shell on its own terminal. After the program, the
    shell prints its exit status and what is left unread on the terminal."""

    def __init__(self, wine, exe):
        script = (
            f"'{wine}' '{exe}'; echo \"status=$?\"; "
            'read -r -s -t 1 -n 64 left; echo "left=[$left]"'
        )
        self.child = pexpect.spawn("/bin/bash", ["-c", script], env=os.environ, timeout=30)
        self.raw = b""

    def screen(self):
        return SEQUENCES_AND_SPACE.sub(b"", self.raw).decode("ascii", "replace")

    def wait_for(self, text, seconds=30):
        wanted = re.sub(r"\s", "", text)
        deadline = time.monotonic() + seconds
        while wanted not in self.screen():
            if time.monotonic() > deadline:
                raise AssertionError(f"not on the screen: {text!r}; it shows {self.screen()!r}")
            try:
                self.raw += self.child.read_nonblocking(4096, timeout=0.1)
            except pexpect.TIMEOUT:
                pass
            except pexpect.EOF:
                if wanted not in self.screen():
                    raise AssertionError(f"ended before {text!r}; it shows {self.screen()!r}")

    def type(self, keys):
        self.child.send(keys)

    def still_waiting_after(self, seconds):
        """True when, the given time later, the program has not ended."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            try:
                self.raw += self.child.read_nonblocking(4096, timeout=0.1)
            except pexpect.TIMEOUT:
                pass
            except pexpect.EOF:
                break
        return "status=" not in self.screen()

    def finish(self):
        """The program's exit status and what it left for the shell."""
        self.wait_for("left=[")
        self.wait_for("]", seconds=5)
        self.child.expect(pexpect.EOF)
        screen = self.screen()
        status = re.search(r"status=(\d+)", screen)
        left = re.search(r"left=\[(.*)\]", screen)
        return int(status.group(1)), left.group(1)


def answer_task_1(console, last_line="3\r"):
    console.wait_for("Podaj numer zadania:")
    console.type("1\r")
    console.wait_for("Podaj liczbe:")
    console.type("2\r")
    console.wait_for("Podaj druga liczbe:")
    console.type(last_line)
    console.wait_for("2 + 3 = 5")


def one_key_ends_it(wine, exe, key, waiting):
    """The run waits after the answer, and the key ends it with 0, leaving
    nothing for the shell."""
    console = Console(wine, exe)
    answer_task_1(console)
    assert console.still_waiting_after(waiting), "the run ended without a key"
    console.type(key)
    status, left = console.finish()
    assert status == 0, f"status {status}"
    assert left == "", f"left for the shell: {left!r}"


def waits_and_a_letter_ends_it(wine, exe):
    one_key_ends_it(wine, exe, "k", waiting=1.0)


def an_arrow_key_ends_it_whole(wine, exe):
    one_key_ends_it(wine, exe, "\x1b[A", waiting=0.5)


def a_key_typed_ahead_does_not_end_it(wine, exe):
    console = Console(wine, exe)
    answer_task_1(console, last_line="3\rx")  # the x comes with the last line
    assert console.still_waiting_after(1.5), "a key typed before the wait ended it"
    console.type("k")
    status, _ = console.finish()
    assert status == 0, f"status {status}"


def without_a_console_it_ends_at_once(wine, exe):
    started = time.monotonic()
    run = subprocess.run(
        [wine, exe],
        input=b"11\r\n",
        stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL,
        start_new_session=True,  # no terminal, so no console
        timeout=30,
        check=False,
    )
    took = time.monotonic() - started
    assert run.returncode == 0, f"status {run.returncode}"
    assert run.stdout == b"Podaj numer zadania: \r\nKoszt przejazdu to 8.58zl", run.stdout
    assert took < 15, f"took {took:.1f} s"


CASES = {
    case.__name__: case
    for case in (
        waits_and_a_letter_ends_it,
        an_arrow_key_ends_it_whole,
        a_key_typed_ahead_does_not_end_it,
        without_a_console_it_ends_at_once,
    )
}

if __name__ == "__main__":
    name, wine_launcher, executable = sys.argv[1:4]
    try:
        CASES[name](wine_launcher, executable)
    except AssertionError as failure:
        print(f"{name}: {failure}", file=sys.stderr)
        sys.exit(1)
    print(f"{name}: passed")
