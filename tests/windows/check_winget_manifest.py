#!/usr/bin/env python3
"""The winget manifest that the Windows build writes with the release
address set, against the Installer package it describes, read here with
msiinfo: identifier, version, publisher, a machine-wide MSI for x64, the
product and upgrade codes, the installer's address under the release
address and its SHA-256.

Arguments: msiinfo, the package, the manifest, the release address, the version."""
import hashlib
import os
import re
import subprocess
import sys


def main():
    msiinfo, package, manifest_path, release_url, version = sys.argv[1:6]
    table = subprocess.run([msiinfo, "export", package, "Property"], capture_output=True,
                           text=True, check=True).stdout
    properties = dict(line.split("\t", 1) for line in table.split("\n")[3:] if "\t" in line)
    with open(manifest_path, encoding="utf-8") as manifest:
        text = manifest.read()
    # key -> every value it has, in order (the codes appear twice)
    fields = {}
    for key, value in re.findall(r"^\s*(?:- )?(\w+): (.+)$", text, re.MULTILINE):
        fields.setdefault(key, []).append(value.strip("'"))
    with open(package, "rb") as msi:
        sha256 = hashlib.sha256(msi.read()).hexdigest().upper()
    expected = {
        "PackageIdentifier": ["zadania.zadania"],
        "PackageVersion": [version],
        "Publisher": [properties["Manufacturer"]] * 2,
        "PackageName": [properties["ProductName"]],
        "Architecture": ["x64"],
        "InstallerType": ["msi"],
        "Scope": ["machine"],
        "InstallerUrl": [f"{release_url}/{os.path.basename(package)}"],
        "InstallerSha256": [sha256],
        "ProductCode": [properties["ProductCode"]] * 2,
        "UpgradeCode": [properties["UpgradeCode"]],
        "DisplayVersion": [properties["ProductVersion"]],
        "ManifestType": ["singleton"],
    }
    failures = [f"{key}: {fields.get(key)} instead of {value}"
                for key, value in expected.items() if fields.get(key) != value]
    if properties["ProductVersion"] != version:
        failures.append(f"the package's ProductVersion is {properties['ProductVersion']}")
    for failure in failures:
        print(failure, file=sys.stderr)
    if not failures:
        print(f"{os.path.basename(manifest_path)}: fields match {os.path.basename(package)}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
