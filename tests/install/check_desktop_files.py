#!/usr/bin/env python3
"""What a Linux desktop shows of the installed program: the menu entry
(desktop-file-validate; a terminal program under Education and Math, with
Polish and English texts), the icon in each size the entry names, and the
AppStream metadata (appstreamcli validate-tree on the installed tree: the
metadata, its desktop entry and icon), whose releases are CHANGELOG.md's.

Arguments: the build directory, the source directory, the version,
desktop-file-validate, appstreamcli."""
import configparser
import os
import pathlib
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

APP_ID = "invalid.zadania.zadania"
ICON_SIZES = [48, 64, 128, 256]


def png_size(path):
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def main():
    build_dir, source_dir, version, desktop_file_validate, appstreamcli = sys.argv[1:6]
    source = pathlib.Path(source_dir)
    failures = []
    check = lambda condition, failure: condition or failures.append(failure)
    with tempfile.TemporaryDirectory() as root_name:
        root = pathlib.Path(root_name)
        subprocess.run(["cmake", "--install", build_dir, "--prefix", "/usr"], check=True,
                       stdout=subprocess.DEVNULL, env=dict(os.environ, DESTDIR=root_name))
        share = root / "usr/share"

        desktop = share / "applications" / f"{APP_ID}.desktop"
        validated = subprocess.run([desktop_file_validate, str(desktop)], capture_output=True, text=True)
        check(validated.returncode == 0 and not validated.stdout.strip(),
              f"desktop-file-validate: {validated.stdout}{validated.stderr}")
        entry = configparser.ConfigParser(interpolation=None, strict=True)
        entry.optionxform = str
        entry.read(desktop, encoding="utf-8")
        fields = dict(entry["Desktop Entry"]) if entry.has_section("Desktop Entry") else {}
        for key, value in {"Type": "Application", "Exec": "zadania", "Terminal": "true",
                           "Icon": "zadania"}.items():
            check(fields.get(key) == value, f"the entry's {key} is {fields.get(key)!r}, not {value!r}")
        categories = fields.get("Categories", "").split(";")
        check("Education" in categories and "Math" in categories,
              f"the entry's categories are {categories}")
        for key in ("Name", "GenericName", "Comment", "GenericName[pl]", "Comment[pl]", "Keywords[pl]"):
            check(fields.get(key), f"the entry has no {key}")
        check(all(ord(c) < 128 for value in fields.values() for c in value),
              "the entry's texts are not plain ASCII, as the program's are")

        for size in ICON_SIZES:
            icon = share / f"icons/hicolor/{size}x{size}/apps/zadania.png"
            check(icon.exists() and png_size(icon) == (size, size),
                  f"{icon.relative_to(root)} is not a {size}x{size} PNG")
        svg = share / "icons/hicolor/scalable/apps/zadania.svg"
        check(svg.exists() and svg.read_bytes() == (source / "packaging/icon/zadania.svg").read_bytes(),
              "the scalable icon is not packaging/icon/zadania.svg")

        tree = subprocess.run([appstreamcli, "validate-tree", "--no-net", root_name],
                              capture_output=True, text=True)
        issues = [line.strip() for line in tree.stdout.splitlines()
                  if re.match(r"\s*[EW]: ", line)]
        check(tree.returncode == 0 and not issues, f"appstreamcli validate-tree: {tree.stdout}")
        metainfo = ElementTree.parse(share / "metainfo" / f"{APP_ID}.metainfo.xml").getroot()
        check(metainfo.findtext("id") == APP_ID, f"the metadata's id is {metainfo.findtext('id')}")
        check(metainfo.findtext("launchable") == f"{APP_ID}.desktop", "the metadata launches another entry")
        check(metainfo.findtext("project_license") == "MIT", "the metadata's licence is not MIT")
        releases = [r.get("version") for r in metainfo.iter("release")]
        changelog = re.findall(r"^## (\S+)", (source / "CHANGELOG.md").read_text(), re.MULTILINE)
        check(releases == changelog and releases[:1] == [version],
              f"the metadata's releases are {releases}, CHANGELOG.md's {changelog}, the version {version}")
        first_change = re.search(r"^- (.*)$", (source / "CHANGELOG.md").read_text(), re.MULTILINE)
        changes = [" ".join(li.text.split()) for li in metainfo.iter("li")]
        check(first_change and changes and changes[0].startswith(first_change.group(1)),
              f"the newest release's first change is {changes[:1]}")

    for failure in failures:
        print(failure, file=sys.stderr)
    if not failures:
        print(f"{APP_ID}: the menu entry, the icon in {ICON_SIZES} and scalable, the AppStream "
              f"metadata with the releases {releases}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
