#!/usr/bin/env python3
"""The Windows Installer package's tables, read with msiinfo, against the
validation rules (ICEs) that apply to this package, as Windows Installer's
documentation states them; wixl runs none of them. Each finding names its
rule. The package's GUID properties must be in upper case, and its entry
must offer no Change or Repair.

With --planted, the same checks run on copies of the package with a fault
put in by msibuild (a lower-case UpgradeCode; an immediate custom action
marked to run elevated, type 2099), and each must be found.

Arguments: [--planted] msiinfo msibuild package.msi"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

# The columns of each table this package has, as the database reference
# gives them: name, type, nullable, the table a foreign key refers to.
IDENTIFIER, GUID, INTEGER, DOUBLE_INTEGER, TEXT = "Identifier", "Guid", "Integer", "DoubleInteger", "Text"
SCHEMA = {
    "Property": [("Property", IDENTIFIER, False, None), ("Value", TEXT, False, None)],
    "Directory": [("Directory", IDENTIFIER, False, None),
                  ("Directory_Parent", IDENTIFIER, True, "Directory"),
                  ("DefaultDir", TEXT, False, None)],
    "Component": [("Component", IDENTIFIER, False, None), ("ComponentId", GUID, True, None),
                  ("Directory_", IDENTIFIER, False, "Directory"), ("Attributes", INTEGER, False, None),
                  ("Condition", TEXT, True, None), ("KeyPath", IDENTIFIER, True, None)],
    "File": [("File", IDENTIFIER, False, None), ("Component_", IDENTIFIER, False, "Component"),
             ("FileName", TEXT, False, None), ("FileSize", DOUBLE_INTEGER, False, None),
             ("Version", TEXT, True, None), ("Language", TEXT, True, None),
             ("Attributes", INTEGER, True, None), ("Sequence", DOUBLE_INTEGER, False, None)],
    "Feature": [("Feature", IDENTIFIER, False, None), ("Feature_Parent", IDENTIFIER, True, "Feature"),
                ("Title", TEXT, True, None), ("Description", TEXT, True, None),
                ("Display", INTEGER, True, None), ("Level", INTEGER, False, None),
                ("Directory_", IDENTIFIER, True, "Directory"), ("Attributes", INTEGER, False, None)],
    "FeatureComponents": [("Feature_", IDENTIFIER, False, "Feature"),
                          ("Component_", IDENTIFIER, False, "Component")],
    "Media": [("DiskId", INTEGER, False, None), ("LastSequence", DOUBLE_INTEGER, False, None),
              ("DiskPrompt", TEXT, True, None), ("Cabinet", TEXT, True, None),
              ("VolumeLabel", TEXT, True, None), ("Source", TEXT, True, None)],
    "CustomAction": [("Action", IDENTIFIER, False, None), ("Type", INTEGER, False, None),
                     ("Source", TEXT, True, None), ("Target", TEXT, True, None),
                     ("ExtendedType", DOUBLE_INTEGER, True, None)],
    "Registry": [("Registry", IDENTIFIER, False, None), ("Root", INTEGER, False, None),
                 ("Key", TEXT, False, None), ("Name", TEXT, True, None), ("Value", TEXT, True, None),
                 ("Component_", IDENTIFIER, False, "Component")],
    "Shortcut": [("Shortcut", IDENTIFIER, False, None), ("Directory_", IDENTIFIER, False, "Directory"),
                 ("Name", TEXT, False, None), ("Component_", IDENTIFIER, False, "Component"),
                 ("Target", TEXT, False, None), ("Arguments", TEXT, True, None),
                 ("Description", TEXT, True, None), ("Hotkey", INTEGER, True, None),
                 ("Icon_", IDENTIFIER, True, "Icon"), ("IconIndex", INTEGER, True, None),
                 ("ShowCmd", INTEGER, True, None), ("WkDir", IDENTIFIER, True, None)],
    "Upgrade": [("UpgradeCode", GUID, False, None), ("VersionMin", TEXT, True, None),
                ("VersionMax", TEXT, True, None), ("Language", TEXT, True, None),
                ("Attributes", INTEGER, False, None), ("Remove", TEXT, True, None),
                ("ActionProperty", TEXT, False, None)],
    "LaunchCondition": [("Condition", TEXT, False, None), ("Description", TEXT, False, None)],
    "Icon": [("Name", IDENTIFIER, False, None), ("Data", TEXT, False, None)],
    "MsiFileHash": [("File_", IDENTIFIER, False, "File"), ("Options", INTEGER, False, None)]
    + [(f"HashPart{n}", DOUBLE_INTEGER, False, None) for n in range(1, 5)],
    "CreateFolder": [("Directory_", IDENTIFIER, False, "Directory"),
                     ("Component_", IDENTIFIER, False, "Component")],
    "RemoveFile": [("FileKey", IDENTIFIER, False, None), ("Component_", IDENTIFIER, False, "Component"),
                   ("FileName", TEXT, True, None), ("DirProperty", IDENTIFIER, False, None),
                   ("InstallMode", INTEGER, False, None)],
}
for sequence in ["InstallExecuteSequence", "InstallUISequence", "AdminExecuteSequence",
                 "AdminUISequence", "AdvtExecuteSequence"]:
    SCHEMA[sequence] = [("Action", IDENTIFIER, False, None), ("Condition", TEXT, True, None),
                        ("Sequence", INTEGER, True, None)]

# The user's profile (ICE38, ICE64, ICE90); of it, the folders that do not
# follow ALLUSERS, a user's alone (ICE91).
PROFILE_FOLDERS = {"AppDataFolder", "DesktopFolder", "FavoritesFolder", "LocalAppDataFolder",
                   "MyPicturesFolder", "NetHoodFolder", "PersonalFolder", "PrintHoodFolder",
                   "ProgramMenuFolder", "RecentFolder", "SendToFolder", "StartMenuFolder",
                   "StartupFolder", "TemplateFolder", "AdminToolsFolder"}
PER_USER_ONLY_FOLDERS = {"AppDataFolder", "FavoritesFolder", "NetHoodFolder", "PersonalFolder",
                         "PrintHoodFolder", "RecentFolder", "SendToFolder", "MyPicturesFolder",
                         "LocalAppDataFolder"}
REGISTRY_KEY_PATH = 0x4  # msidbComponentAttributesRegistryKeyPath
HKCU, HKMU = 1, -1

# Custom action types: the base types (source and target), and the option
# bits (msidbCustomActionType...).
BASE_TYPES = {1, 2, 5, 6, 7, 17, 18, 19, 21, 22, 23, 34, 35, 37, 38, 39, 50, 51, 53, 54}
CONTINUE, ASYNC, FIRST_SEQUENCE, ONCE_PER_PROCESS = 0x40, 0x80, 0x100, 0x200
IN_SCRIPT, NO_IMPERSONATE, TS_AWARE, HIDE_TARGET, SCRIPT_64 = 0x400, 0x800, 0x4000, 0x2000, 0x1000
KNOWN_OPTIONS = (CONTINUE | ASYNC | FIRST_SEQUENCE | ONCE_PER_PROCESS | IN_SCRIPT | NO_IMPERSONATE
                 | TS_AWARE | HIDE_TARGET | SCRIPT_64)

GUID_FORMAT = re.compile(r"\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}$")
IDENTIFIER_FORMAT = re.compile(r"[A-Za-z_][A-Za-z0-9_.]*$")


def read_tables(msiinfo, package):
    """{table: (columns, rows as {column: value})}; a null is ''."""
    package = os.path.abspath(package)
    names = subprocess.run([msiinfo, "tables", package], capture_output=True, text=True,
                           check=True).stdout.split()
    tables = {}
    # msiinfo writes a table's binary streams (the icon) as files where it runs.
    with tempfile.TemporaryDirectory() as streams:
        for name in names:
            if not name.startswith("_"):
                tables[name] = read_table(msiinfo, package, name, streams)
    return tables


def read_table(msiinfo, package, name, streams):
    text = subprocess.run([msiinfo, "export", package, name], capture_output=True, text=True,
                          check=True, cwd=streams).stdout
    lines = text.split("\n")
    columns = lines[0].split("\t")
    return columns, [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line != ""]


def findings(tables):
    """Every rule's findings, as (rule, text)."""
    found = []
    rows = {name: table[1] for name, table in tables.items()}
    get = lambda name: rows.get(name, [])

    # ICE06: every column of the table's definition is in the database.
    for name, (columns, _) in tables.items():
        for column, *_ in SCHEMA.get(name, []):
            if column not in columns:
                found.append(("ICE06", f"Column: {column} of Table: {name} is not defined in database."))

    # ICE03: each value of the type its column takes, the keys it refers to there.
    for name, (_, table_rows) in tables.items():
        if name not in SCHEMA:
            if table_rows:
                found.append(("ICE03", f"Table {name} holds rows, and no definition of it is known here."))
            continue
        for row in table_rows:
            for column, kind, nullable, refers_to in SCHEMA[name]:
                value = row.get(column, "")
                where = f"{name}.{column} of '{next(iter(row.values()))}'"
                if value == "":
                    if not nullable:
                        found.append(("ICE03", f"{where}: null in a column that takes none"))
                    continue
                if kind == GUID and not GUID_FORMAT.match(value):
                    found.append(("ICE03", f"{where}: '{value}' is not a GUID in upper case in braces"))
                elif kind == IDENTIFIER and not IDENTIFIER_FORMAT.match(value):
                    found.append(("ICE03", f"{where}: '{value}' is not an identifier"))
                elif kind in (INTEGER, DOUBLE_INTEGER):
                    limit = 32767 if kind == INTEGER else 2**31 - 1
                    if not re.fullmatch(r"-?[0-9]+", value) or not -limit <= int(value) <= limit:
                        found.append(("ICE03", f"{where}: '{value}' is not an {kind}"))
                if (name, column) == ("Registry", "Root") and value not in ("-1", "0", "1", "2", "3"):
                    found.append(("ICE03", f"{where}: '{value}' is no registry root (-1 to 3)"))
                if refers_to and value not in {next(iter(r.values())) for r in get(refers_to)}:
                    found.append(("ICE03", f"{where}: '{value}' is not a key of table {refers_to}"))

    # The package's own codes, which Windows Installer compares as written.
    properties = {row["Property"]: row["Value"] for row in get("Property")}
    for code in ["ProductCode", "UpgradeCode"]:
        if not GUID_FORMAT.match(properties.get(code, "")):
            found.append(("GUID properties", f"{code} '{properties.get(code)}' is not a GUID in upper case in braces"))

    parent = {row["Directory"]: row["Directory_Parent"] for row in get("Directory")}

    def ancestors(directory):
        seen = []
        while directory and directory not in seen:
            seen.append(directory)
            directory = parent.get(directory, "")
        return seen

    in_profile = lambda directory: bool(PROFILE_FOLDERS & set(ancestors(directory)))
    per_user_only = lambda directory: bool(PER_USER_ONLY_FOLDERS & set(ancestors(directory)))
    registry = {row["Registry"]: row for row in get("Registry")}
    components = {row["Component"]: row for row in get("Component")}
    features = {row["Feature"] for row in get("Feature")}

    def registry_key_path(component):
        """The component's key path's Registry row, if its key path is one."""
        if int(component["Attributes"] or 0) & REGISTRY_KEY_PATH:
            return registry.get(component["KeyPath"])
        return None

    def under_hkcu(component, rule, why):
        row = registry_key_path(component)
        name = component["Component"]
        if not int(component["Attributes"] or 0) & REGISTRY_KEY_PATH:
            found.append((rule, f"Component {name} {why}. It must use a registry key under HKCU as its KeyPath, not a file."))
        elif component["KeyPath"] == "":
            found.append((rule, f"Component {name} {why}. It must use a registry key under HKCU as its KeyPath. The KeyPath is currently NULL."))
        elif row is None:
            found.append((rule, f"The KeyPath registry entry for component {name} does not exist."))
        elif int(row["Root"]) not in (HKCU, HKMU):
            found.append((rule, f"Component {name} {why}. Its KeyPath registry key must fall under HKCU."))
        elif row["Component_"] != name:
            found.append((rule, f"The registry entry {row['Registry']} is the KeyPath of component {name}, and does not belong to it."))

    # ICE18: a directory as key path is kept by the CreateFolder table.
    created = {(row["Directory_"], row["Component_"]) for row in get("CreateFolder")}
    for name, component in components.items():
        attributes = int(component["Attributes"] or 0)
        if component["KeyPath"] == "" and not attributes & (REGISTRY_KEY_PATH | 0x20):
            has_files = any(row["Component_"] == name for row in get("File"))
            if not has_files and (component["Directory_"], name) not in created:
                found.append(("ICE18", f"KeyPath for Component: '{name}' is Directory: '{component['Directory_']}'. The Directory/Component pair must be listed in the CreateFolders table."))

    # ICE38: a component in the user's profile is kept by a key under HKCU.
    for name, component in components.items():
        if in_profile(component["Directory_"]):
            under_hkcu(component, "ICE38", "installs to user profile")

    # ICE43: so is a component with a shortcut that is not advertised.
    for shortcut in get("Shortcut"):
        if shortcut["Target"] not in features and shortcut["Component_"] in components:
            under_hkcu(components[shortcut["Component_"]], "ICE43", "has non-advertised shortcuts")

    # ICE57: no component mixes what is a user's with what is the machine's.
    def directory_kind(directory):
        if per_user_only(directory):
            return "user"
        return "either" if in_profile(directory) else "machine"

    def root_kind(root):
        return {HKCU: "user", HKMU: "either", 0: "either"}.get(int(root), "machine")

    for name, component in components.items():
        kinds = {root_kind(row["Root"]) for row in get("Registry") if row["Component_"] == name}
        kinds |= {directory_kind(component["Directory_"]) for row in get("File") if row["Component_"] == name}
        kinds |= {directory_kind(row["Directory_"]) for row in get("Shortcut")
                  if row["Component_"] == name and row["Target"] not in features}
        # A file or a folder as key path is where the component installs.
        key = registry_key_path(component)
        key_kind = root_kind(key["Root"]) if key is not None else directory_kind(component["Directory_"])
        if "user" in kinds and "machine" in kinds:
            found.append(("ICE57", f"Component '{name}' has both per-user and per-machine data with a {key_kind} KeyPath."))
        elif "either" in kinds and key_kind == "machine":
            found.append(("ICE57", f"Component '{name}' has a registry entry or shortcut that can be either per-user or per-machine and a per-machine KeyPath."))
        elif "user" in kinds and key_kind == "either":
            found.append(("ICE57", f"Component '{name}' has both per-user data and a keypath that can be either per-user or per-machine."))

    # ICE64: a folder made in the user's profile is removed with it.
    removed = {row["DirProperty"] for row in get("RemoveFile") if row["FileName"] == ""}
    for directory in parent:
        if directory not in PROFILE_FOLDERS and in_profile(directory) and directory not in removed:
            found.append(("ICE64", f"The directory {directory} is in the user profile but is not listed in the RemoveFile table."))

    # ICE68: every custom action's type is valid, and elevation asks for deferral.
    for action in get("CustomAction"):
        kind = int(action["Type"])
        base, options = kind & 0x3F, kind & ~0x3F
        name = action["Action"]
        if base not in BASE_TYPES or options & ~KNOWN_OPTIONS:
            found.append(("ICE68", f"Invalid custom action type for action '{name}'. {kind} is not a valid action type."))
        if options & NO_IMPERSONATE and not options & IN_SCRIPT:
            found.append(("ICE68", f"Even though custom action '{name}' is marked to be elevated (with attribute msidbCustomActionTypeNoImpersonate), it will not be run with elevated privileges because it's not deferred (with attribute msidbCustomActionTypeInScript)."))

    # ICE90: a shortcut's folder in the user's profile is no public property.
    for shortcut in get("Shortcut"):
        directory = shortcut["Directory_"]
        if directory == directory.upper() and in_profile(directory):
            found.append(("ICE90", f"The shortcut '{shortcut['Shortcut']}' has a directory that is a public property (ALL CAPS) and is under user profile directory."))

    # ICE91: nothing goes to a folder that is one user's whatever ALLUSERS says.
    for row in get("File"):
        directory = components.get(row["Component_"], {}).get("Directory_", "")
        if per_user_only(directory):
            found.append(("ICE91", f"The file '{row['File']}' will be installed to the per user directory '{directory}' that does not vary based on ALLUSERS value."))
    for row in get("Shortcut"):
        if per_user_only(row["Directory_"]):
            found.append(("ICE91", f"The shortcut '{row['Shortcut']}' will be installed to the per user directory '{row['Directory_']}' that does not vary based on ALLUSERS value."))

    # The installed programs' entry: nothing to change, nothing to repair.
    for entry in ["ARPNOMODIFY", "ARPNOREPAIR"]:
        if properties.get(entry) != "1":
            found.append(("entry", f"{entry} is not 1: the installed programs' entry offers it"))
    return found


def main(arguments):
    planted = arguments[:1] == ["--planted"]
    msiinfo, msibuild, package = arguments[1:] if planted else arguments
    if not planted:
        found = findings(read_tables(msiinfo, package))
        for rule, text in found:
            print(f"{rule}: {text}")
        print(f"{package}: {'no finding' if not found else f'{len(found)} findings'}")
        return 1 if found else 0

    faults = [
        ("a lower-case UpgradeCode", "ICE03|GUID properties",
         "UPDATE `Property` SET `Value`='{a0bb9c35-9482-4915-8b2c-32340fe03864}' WHERE `Property`='UpgradeCode'"),
        ("an immediate action marked to run elevated (type 2099)", "ICE68",
         "UPDATE `CustomAction` SET `Type`=2099 WHERE `Action`='SetInstallLocation'"),
        ("the shortcut kept by a key under HKLM", "ICE43",
         "UPDATE `Registry` SET `Root`=2"),
    ]
    status = 0
    with tempfile.TemporaryDirectory() as work:
        for what, rules, query in faults:
            copy = f"{work}/planted.msi"
            shutil.copyfile(package, copy)
            subprocess.run([msibuild, copy, "-q", query], check=True)
            rules_found = {rule for rule, _ in findings(read_tables(msiinfo, copy))}
            expected = set(rules.split("|"))
            if expected & rules_found:
                print(f"found {what}: {', '.join(sorted(rules_found))}")
            else:
                print(f"NOT FOUND: {what} (expected {rules}, found {sorted(rules_found) or 'nothing'})")
                status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
