#!/usr/bin/env python3
"""What the Installer package says of zadania.exe and of itself: the File
table gives zadania.exe the file version of its version resource (and the
resource's language), so that Windows Installer compares versions, and no
hash, which is for unversioned files; the installed programs' entry links
to the release address (ARPURLINFOABOUT) in the build that has one, and a
package made without one has no such link.

Arguments: msiinfo, the Windows build directory, the source directory,
the release address that build was given."""
import pathlib
import sys
import tempfile

import pefile

from check_msi import make_msi
from check_msi_tables import read_tables


def resource_version(exe):
    """The file version and language of a PE file's version resource."""
    pe = pefile.PE(str(exe))
    fixed = pe.VS_FIXEDFILEINFO[0]
    version = (f"{fixed.FileVersionMS >> 16}.{fixed.FileVersionMS & 0xFFFF}."
               f"{fixed.FileVersionLS >> 16}.{fixed.FileVersionLS & 0xFFFF}")
    languages = [language for info in pe.FileInfo[0] if info.Key == b"VarFileInfo"
                 for variable in info.Var for language in variable.entry.values()]
    language = int(languages[0].split()[0], 16) if languages else None
    return version, language


def main():
    msiinfo, build_dir, source_dir, release_url = sys.argv[1:5]
    build_dir = pathlib.Path(build_dir)
    version = next(line.split("=", 1)[1] for line in (build_dir / "CMakeCache.txt").read_text().splitlines()
                   if line.startswith("CMAKE_PROJECT_VERSION:"))
    package = build_dir / f"zadania-{version}-win64.msi"
    failures = []
    check = lambda condition, failure: condition or failures.append(failure)

    file_version, language = resource_version(build_dir / "zadania.exe")
    tables = read_tables(msiinfo, str(package))  # {table: (columns, rows by column)}
    files = {row["File"]: row for row in tables["File"][1]}
    exe = files.get("zadania.exe", {})
    check(exe.get("Version") == file_version,
          f"the File table's version of zadania.exe is '{exe.get('Version')}', its resource's {file_version}")
    check(exe.get("Language") == str(language),
          f"the File table's language of zadania.exe is '{exe.get('Language')}', its resource's {language}")
    for name, row in files.items():
        if name != "zadania.exe":
            check(row["Version"] == "", f"{name} is given the version '{row['Version']}'")
    hashed = [row["File_"] for row in tables["MsiFileHash"][1]]
    check("zadania.exe" not in hashed, "the versioned zadania.exe has a hash in MsiFileHash")
    check(sorted(hashed) == sorted(name for name in files if name != "zadania.exe"),
          f"the unversioned files hashed are {hashed}")

    def about(path):
        properties = read_tables(msiinfo, str(path))["Property"][1]
        return [row["Value"] for row in properties if row["Property"] == "ARPURLINFOABOUT"]

    check(about(package) == [release_url], f"the entry's ARPURLINFOABOUT is {about(package)}, not {release_url}")
    with tempfile.TemporaryDirectory() as work:
        without = pathlib.Path(work) / "without-address.msi"
        make_msi(build_dir.resolve(), pathlib.Path(source_dir), version, without)
        check(about(without) == [], f"a package without an address has ARPURLINFOABOUT {about(without)}")

    for failure in failures:
        print(failure, file=sys.stderr)
    if not failures:
        print(f"zadania.exe is versioned {file_version} in the File table, unhashed; "
              f"the entry links to {release_url}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
