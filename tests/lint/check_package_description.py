#!/usr/bin/env python3
"""The package description as CMakeLists.txt writes it: each line of the
long text, as the Debian package's control file carries it (after one
space), fits in 80 columns, as lintian and the package managers' screens
want; a line over names CMakeLists.txt and its line.

Arguments: CMakeLists.txt."""
import re
import sys

COLUMNS = 80


def main():
    path = sys.argv[1]
    with open(path, encoding="utf-8") as source:
        lines = source.read().split("\n")
    start = next((i for i, line in enumerate(lines) if line.startswith('set(CPACK_PACKAGE_DESCRIPTION "')), None)
    if start is None:
        print(f"{path}: no set(CPACK_PACKAGE_DESCRIPTION \"...\")", file=sys.stderr)
        return 1
    failures = []
    for number in range(start, len(lines)):
        text = lines[number]
        if number == start:
            text = text[len('set(CPACK_PACKAGE_DESCRIPTION "'):]
        end = re.search(r'"\)\s*$', text)
        if end:
            text = text[:end.start()]
        if len(" " + text) > COLUMNS:
            failures.append(f"{path}:{number + 1}: the package description's line is {len(text)} columns, "
                            f"over {COLUMNS - 1} (the package carries it after a space): {text}")
        if end:
            break
    for failure in failures:
        print(failure, file=sys.stderr)
    if not failures:
        print(f"{path}: the package description's lines fit in {COLUMNS} columns")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
