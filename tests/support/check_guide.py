#!/usr/bin/env python3
"""The user's guide as a download carries it: plain ASCII text for the
person who runs the program, with no Markdown and no build command, that
says how to start it on that platform, how to type answers, the key at the
end, the exit status and the licence. (Its task table is the guide's
source, doc/guide/tasks.txt, checked against the catalogue once, by the
dialogue tests' task_list.)

Arguments: the guide, its platform (windows, linux, installed or web), the
version, and for the linux guide the processor its download's name carries
(x86_64 unless given). Its examples are run against the program by the
documents tests."""
import re
import sys

MUST_SAY = {
    "windows": ["Double-click zadania.exe", "Command Prompt (cmd)", "LICENSE.txt"],
    "linux": ["./zadania", "tar -xzf zadania-{version}-linux-{processor}.tar.gz", "status 0",
              "status 1", "zadania: write error:", "the file LICENSE"],
    "installed": ["man zadania", "status 0", "status 1", "zadania: write error:"],
    "web": ["index.html", "Od nowa", "LICENSE.txt", "Ctrl-C", "Esc and then Tab",
            "content-security-policy.txt"],
}
# How each guide's examples start the program.
EXAMPLE_START = {"windows": "$ zadania", "linux": "$ ./zadania", "installed": "$ zadania",
                 "web": "$ zadania"}
# What belongs to another platform's guide.
MUST_NOT_SAY = {
    "windows": ["/usr", "./zadania", "man ", "tar ", "status 0", "status 1", "-nan",
                "write error"],
    "linux": ["zadania.exe", "/usr"],
    "installed": ["zadania.exe", "./zadania", "tar "],
    "web": ["zadania.exe", "./zadania", "man ", "tar ", "status 0", "status 1", "write error",
            "Command Prompt"],
}
FOR_EVERYONE = ["any key", "full stop", "MIT licence", "a negative number"]
# A line that a shell would take as a redirection or a pipe, if it were
# copied or pasted as it stands: "> zadania" would empty the program.
SHELL_REDIRECTION = r"^\s*(\d*[<>]|&>|\|)"
MARKDOWN = [r"```", r"`", r"^#", r"\]\(", r"\*\*", r"^\s*[-*] \S"]
BUILDING = [r"\bcmake\b", r"\bctest\b", r"\bmake\b", r"\bg\+\+", r"apt-get", r"\bbuild/"]


def main():
    path, platform, version = sys.argv[1:4]
    processor = sys.argv[4] if len(sys.argv) > 4 else "x86_64"
    with open(path, "rb") as guide:
        content = guide.read()
    failures = []
    if any(byte > 126 or (byte < 32 and byte not in (10, 13)) for byte in content):
        failures.append("a byte beyond printable ASCII")
    without_crlf = content.replace(b"\r\n", b"")
    with_crlf = platform in ("windows", "web")  # opened in Notepad, too
    if with_crlf and b"\n" in without_crlf:
        failures.append("a line end without CR")
    if not with_crlf and b"\r" in content:
        failures.append("a carriage return")
    text = content.decode("ascii", "replace").replace("\r\n", "\n")
    first_line = text.split("\n", 1)[0]
    if f"zadania {version}" not in first_line:
        failures.append(f"the first line does not name zadania {version}: {first_line!r}")
    flowing = " ".join(text.split())  # a phrase may be wrapped across lines
    for phrase in MUST_SAY[platform] + FOR_EVERYONE:
        said = phrase.format(version=version, processor=processor)
        if said not in flowing:
            failures.append(f"it does not say {said!r}")
    for phrase in MUST_NOT_SAY[platform]:
        if phrase in flowing:
            failures.append(f"it says {phrase!r}, which is not for this platform")
    for line in text.split("\n"):
        for pattern in MARKDOWN + BUILDING:
            if re.search(pattern, line):
                failures.append(f"Markdown or a build command ({pattern}): {line!r}")
    for line in text.split("\n"):
        if re.match(SHELL_REDIRECTION, line):
            failures.append(f"a line that a shell takes as a redirection: {line!r}")
    starts = re.findall(r"^ +(\$ .*)$", text, re.MULTILINE)
    if not starts or any(start != EXAMPLE_START[platform] for start in starts):
        failures.append(f"the examples start with {starts}, not {EXAMPLE_START[platform]!r}")
    if "@" in text:
        failures.append("a placeholder left in the text")
    for failure in failures:
        print(f"{path}: {failure}", file=sys.stderr)
    if not failures:
        print(f"{path}: the {platform} guide, plain text for its users")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
