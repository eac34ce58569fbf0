#!/usr/bin/env python3
"""The Windows Installer package as a school's IT installs it, under Wine in
a prefix of its own: a silent install into Program Files with a Start-menu
shortcut whose program runs a task, the installed programs' entry, an
upgrade to a package of the next patch version (made here by the same
script from the same files), a downgrade refused, and an uninstall that
leaves no file, shortcut or registry mention. The next version's package,
made twice a second apart, is the same file.

Arguments: wine, wineserver, msiinfo, the Windows build directory, the
source directory, the version."""
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import time

PROGRAM_FILES = "C:\\Program Files\\zadania\\"
DOWNGRADE_MESSAGE = "A newer version of zadania is already installed."
# Where a Start-menu entry can be: Wine puts a per-machine one in the user's
# menu, Windows in the common one.
START_MENUS = ["ProgramData/Microsoft/Windows/Start Menu/Programs",
               "users/*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"]
UNINSTALL_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"


class Wine:
    def __init__(self, wine, wineserver, prefix):
        self.wine, self.wineserver = wine, wineserver
        self.environment = dict(os.environ, WINEPREFIX=str(prefix), WINEDEBUG="-all",
                                WINEDLLOVERRIDES="mscoree,mshtml=")
        self.drive_c = pathlib.Path(prefix) / "drive_c"

    def run(self, *arguments, stdin=b""):
        return subprocess.run([self.wine, *arguments], input=stdin, capture_output=True,
                              env=self.environment, timeout=120, start_new_session=True)

    def wait(self):
        subprocess.run([self.wineserver, "-w"], env=self.environment, timeout=120)

    def stop(self):
        subprocess.run([self.wineserver, "-k"], env=self.environment, timeout=60)

    def unix_path(self, windows_path):
        assert windows_path[:3].upper() == "C:\\", windows_path
        return self.drive_c / windows_path[3:].replace("\\", "/")

    def registry_text(self, path):
        """The whole registry as regedit exports it, in UTF-16."""
        self.run("regedit", "/E", f"Z:{path}".replace("/", "\\"))
        return pathlib.Path(path).read_bytes().decode("utf-16", "replace")

    def uninstall_entries(self):
        """The installed programs' entries that name zadania: {key: {name: value}}."""
        listing = self.run("reg", "query", UNINSTALL_KEY, "/s").stdout.decode("ascii", "replace")
        entries, current = {}, None
        for line in listing.replace("\r", "").split("\n"):
            if line.startswith("HKEY_"):
                current = entries.setdefault(line, {})
            elif current is not None and line.startswith("    "):
                name, kind, *value = line.split(None, 2)
                current[name] = value[0] if value else ""
        return {key: values for key, values in entries.items()
                if values.get("DisplayName") == "zadania"}


def shortcut_target(lnk):
    """The program and working folder of a shell link (MS-SHLLINK): the
    LinkInfo's local base path and the StringData's working directory."""
    data = lnk.read_bytes()
    flags = struct.unpack_from("<I", data, 20)[0]
    offset = 76
    if flags & 0x1:  # HasLinkTargetIDList
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    target = None
    if flags & 0x2:  # HasLinkInfo
        size, _, _, _, base_path_offset = struct.unpack_from("<5I", data, offset)
        start = offset + base_path_offset
        target = data[start:data.index(b"\0", start)].decode("latin-1")
        offset += size
    strings = {}
    unicode = flags & 0x80
    for bit, name in [(0x4, "name"), (0x8, "relative_path"), (0x10, "working_dir"),
                      (0x20, "arguments"), (0x40, "icon")]:
        if flags & bit:
            count = struct.unpack_from("<H", data, offset)[0]
            width = 2 if unicode else 1
            raw = data[offset + 2:offset + 2 + count * width]
            strings[name] = raw.decode("utf-16-le" if unicode else "latin-1").rstrip("\0")
            offset += 2 + count * width
    return target, strings.get("working_dir"), strings.get("name")


def next_patch(version):
    major, minor, patch = version.split(".")
    return f"{major}.{minor}.{int(patch) + 1}"


def make_msi(build_dir, source_dir, version, output):
    """A package of another version, made as the build makes its own."""
    cache = {}
    for line in (build_dir / "CMakeCache.txt").read_text().splitlines():
        if "=" in line and ":" in line.split("=", 1)[0]:
            key, value = line.split("=", 1)
            cache[key.split(":")[0]] = value
    files = [build_dir / name for name in ("zadania.exe", "README.txt", "LICENSE.txt", "zadania.ico")]
    subprocess.run(
        ["cmake", f"-DWIXL={cache['WIXL']}", f"-DMSIBUILD={cache['MSIBUILD']}",
         f"-DFAKETIME={cache['FAKETIME']}", f"-DWXS={source_dir}/packaging/windows/zadania.wxs",
         "-DFILES=" + ";".join(map(str, files)), f"-DVERSION={version}",
         "-DSUMMARY=a summary", "-DEPOCH=1700000000", f"-DOUTPUT={output}",
         "-P", f"{source_dir}/packaging/windows/make_msi.cmake"], check=True)


def main():
    wine_path, wineserver, msiinfo, build_dir, source_dir, version = sys.argv[1:7]
    build_dir, source_dir = pathlib.Path(build_dir).resolve(), pathlib.Path(source_dir).resolve()
    package = build_dir / f"zadania-{version}-win64.msi"
    failures = []
    check = lambda condition, failure: condition or failures.append(failure)

    with tempfile.TemporaryDirectory() as work_name:
        work = pathlib.Path(work_name)
        # The installed programs' entry's icon and help come from the package's tables.
        properties = subprocess.run([msiinfo, "export", str(package), "Property"], check=True,
                                    capture_output=True, text=True, cwd=work).stdout
        check("ARPPRODUCTICON\tzadania.ico" in properties, "no ARPPRODUCTICON in the package")
        icons = subprocess.run([msiinfo, "export", str(package), "Icon"], check=True,
                               capture_output=True, text=True, cwd=work).stdout
        exported_icon = work / "Icon" / "Icon.zadania.ico"  # where msiinfo writes its stream
        check("zadania.ico" in icons and exported_icon.exists()
              and exported_icon.read_bytes() == (build_dir / "zadania.ico").read_bytes(),
              "the package's Icon table does not hold the build's zadania.ico")
        # The downgrade's message: Windows shows it (and logs it under /qn);
        # Wine refuses the downgrade without either.
        conditions = subprocess.run([msiinfo, "export", str(package), "LaunchCondition"], check=True,
                                    capture_output=True, text=True, cwd=work).stdout
        check(f"NOT WIX_DOWNGRADE_DETECTED\t{DOWNGRADE_MESSAGE}" in conditions,
              f"no launch condition refusing a downgrade with the message: {conditions}")

        newer = next_patch(version)
        newer_package = work / f"zadania-{newer}-win64.msi"
        make_msi(build_dir, source_dir, newer, newer_package)
        time.sleep(1.1)
        make_msi(build_dir, source_dir, newer, work / "again.msi")
        check(newer_package.read_bytes() == (work / "again.msi").read_bytes(),
              "the same package made twice a second apart differs")
        shutil.copy(package, work / package.name)

        wine = Wine(wine_path, wineserver, work / "prefix")
        try:
            boot = wine.run("wineboot", "--init")
            wine.wait()
            if boot.returncode != 0:
                print(boot.stderr.decode(errors="replace"), file=sys.stderr)
                return 1
            registry_before = wine.registry_text(work / "before.reg").lower().count("zadania")
            menus = [menu for pattern in START_MENUS for menu in wine.drive_c.glob(pattern)]

            def installed(msi):
                result = wine.run("msiexec", "/i", f"Z:{work / msi}".replace("/", "\\"), "/qn")
                wine.wait()
                return result.returncode

            # Install: the three files, the shortcut, the entry.
            status = installed(package.name)
            check(status == 0, f"msiexec /i ended with {status}")
            folder = wine.unix_path(PROGRAM_FILES)
            names = sorted(p.name for p in folder.iterdir()) if folder.is_dir() else []
            check(names == ["LICENSE.txt", "README.txt", "zadania.exe"],
                  f"Program Files\\zadania holds {names}")
            for name in names:
                check((folder / name).read_bytes() == (build_dir / name).read_bytes(),
                      f"the installed {name} is not the build's")
            links = [menu / "zadania.lnk" for menu in menus if (menu / "zadania.lnk").exists()]
            check(len(links) == 1, f"Start-menu entries: {links}")
            if links:
                target, working_dir, description = shortcut_target(links[0])
                check(target == PROGRAM_FILES + "zadania.exe", f"the shortcut starts {target}")
                check(working_dir == PROGRAM_FILES.rstrip("\\") or working_dir == PROGRAM_FILES,
                      f"the shortcut starts in {working_dir}")
                check(bool(description), "the shortcut has no description")
                run = wine.run(target, stdin=b"11\n")
                answer = run.stdout
                check(answer == b"Podaj numer zadania: \r\nKoszt przejazdu to 8.58zl",
                      f"the shortcut's program answered {answer!r} (status {run.returncode})")
            # The export sees what an install writes, so that the same count
            # after the uninstall means that nothing is left.
            registry_installed = wine.registry_text(work / "installed.reg").lower().count("zadania")
            check(registry_installed > registry_before,
                  f"the registry export does not show the install ({registry_installed} mentions)")
            entries = wine.uninstall_entries()
            check(len(entries) == 1, f"installed programs' entries: {list(entries)}")
            for values in entries.values():
                expected = {"DisplayVersion": version, "Publisher": "the zadania developers",
                            "InstallLocation": PROGRAM_FILES,
                            "HelpLink": PROGRAM_FILES + "README.txt",
                            # no Change and no Repair in the list of programs
                            "NoModify": "0x1", "NoRepair": "0x1"}
                for name, value in expected.items():
                    check(values.get(name) == value, f"the entry's {name} is {values.get(name)!r}")

            # Repair, as the README gives it: a deleted program is put back.
            (folder / "zadania.exe").unlink()
            result = wine.run("msiexec", "/i", f"Z:{work / package.name}".replace("/", "\\"),
                              "REINSTALL=ALL", "REINSTALLMODE=omus", "/qn")
            wine.wait()
            check(result.returncode == 0, f"the repair ended with {result.returncode}")
            check((folder / "zadania.exe").is_file() and
                  (folder / "zadania.exe").read_bytes() == (build_dir / "zadania.exe").read_bytes(),
                  "the repair did not put zadania.exe back")

            # Upgrade: one entry, of the newer version.
            status = installed(newer_package.name)
            check(status == 0, f"the upgrade ended with {status}")
            versions = [v.get("DisplayVersion") for v in wine.uninstall_entries().values()]
            check(versions == [newer], f"after the upgrade the entries' versions are {versions}")

            # Downgrade: refused with the message, the newer one kept.
            status = installed(package.name)
            check(status != 0, "the downgrade was not refused")
            versions = [v.get("DisplayVersion") for v in wine.uninstall_entries().values()]
            check(versions == [newer], f"after the downgrade the entries' versions are {versions}")

            # Uninstall: nothing left.
            result = wine.run("msiexec", "/x", f"Z:{newer_package}".replace("/", "\\"), "/qn")
            wine.wait()
            check(result.returncode == 0, f"msiexec /x ended with {result.returncode}")
            check(not folder.exists(), "Program Files\\zadania is left after the uninstall")
            left = [str(m / "zadania.lnk") for m in menus if (m / "zadania.lnk").exists()]
            check(not left, f"shortcuts left: {left}")
            check(not wine.uninstall_entries(), "an installed programs' entry is left")
            registry_after = wine.registry_text(work / "after.reg").lower().count("zadania")
            check(registry_after == registry_before,
                  f"the registry names zadania {registry_after} times after the uninstall, "
                  f"{registry_before} before the install")
        finally:
            wine.stop()

    for failure in failures:
        print(failure, file=sys.stderr)
    if not failures:
        print(f"zadania-{version}-win64.msi: installed, run from its shortcut, repaired, upgraded to "
              f"{newer}, downgrade refused, uninstalled with nothing left")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
