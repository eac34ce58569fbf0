#!/usr/bin/env python3
"""Makes the Windows zip with cpack, in the build's folder as the release
does, and reads it back: SHA256SUMS beside it for the zip and the
Installer package, the three files it holds, the licence with CR LF line ends, the user's guide for Windows
(README.txt), and the version resource and the icon of the zadania.exe inside it.

Arguments: the Windows build directory, the source directory, the version."""
import subprocess
import sys
import tempfile
import zipfile

import pefile


def main():
    build_dir, source_dir, version = sys.argv[1:4]
    subprocess.run(["cpack"], cwd=build_dir, check=True, stdout=subprocess.DEVNULL)
    downloads = [f"zadania-{version}-win64.zip", f"zadania-{version}-win64.msi"]
    if subprocess.run([f"{source_dir}/tests/install/check_checksums.sh", build_dir, *downloads]).returncode:
        return report(["SHA256SUMS does not verify the zip and the Installer package"])
    return check(f"{build_dir}/zadania-{version}-win64.zip", source_dir, version)


def check(zip_path, source_dir, version):
    failures = []
    with zipfile.ZipFile(zip_path) as archive:
        names = sorted(archive.namelist())
        if names != ["LICENSE.txt", "README.txt", "zadania.exe"]:
            failures.append(f"the zip holds {names}")
            return report(failures)
        licence = archive.read("LICENSE.txt")
        with open(f"{source_dir}/LICENSE", "rb") as original:
            if licence != original.read().replace(b"\n", b"\r\n"):
                failures.append("LICENSE.txt is not LICENSE with CR LF line ends")
        with tempfile.NamedTemporaryFile(suffix=".txt") as guide:
            guide.write(archive.read("README.txt"))
            guide.flush()
            checked = subprocess.run([sys.executable, f"{source_dir}/tests/support/check_guide.py",
                                      guide.name, "windows", version])
            if checked.returncode != 0:
                failures.append("README.txt is not the Windows user's guide")
        executable = pefile.PE(data=archive.read("zadania.exe"))

    strings = {}
    for info in getattr(executable, "FileInfo", []):
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    with open(f"{source_dir}/LICENSE") as licence:
        copyright_line = next(line.strip() for line in licence if line.startswith("Copyright"))
    expected = {
        "ProductName": "zadania",
        "CompanyName": "the zadania developers",
        "FileVersion": version,
        "ProductVersion": version,
        "LegalCopyright": copyright_line,
        "OriginalFilename": "zadania.exe",
    }
    for key, value in expected.items():
        if strings.get(key) != value:
            failures.append(f"{key} is {strings.get(key)!r}, expected {value!r}")
    if not strings.get("FileDescription"):
        failures.append("no FileDescription")
    # The icon that Explorer, the taskbar and the Start menu show.
    resource_types = {entry.id for entry in executable.DIRECTORY_ENTRY_RESOURCE.entries}
    for kind in ("RT_ICON", "RT_GROUP_ICON"):
        if pefile.RESOURCE_TYPE[kind] not in resource_types:
            failures.append(f"zadania.exe has no {kind} resource")
    fixed = executable.VS_FIXEDFILEINFO[0]
    numbers = [fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF, fixed.FileVersionLS >> 16]
    if ".".join(map(str, numbers)) != version:
        failures.append(f"the fixed file version is {numbers}")
    return report(failures, strings)


def report(failures, strings=None):
    for failure in failures:
        print(failure, file=sys.stderr)
    if not failures:
        print("zip: zadania.exe, README.txt, LICENSE.txt; version resource:", strings)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
