#!/usr/bin/env python3
"""The winget manifests that the Windows build writes with the release
address set, the three files of the multi-file form (the version's, the
installer's and the default locale's), against the Installer package they
describe, read here with msiinfo: in each, the identifier, the version,
its kind and the manifest version; then the publisher, a machine-wide MSI
for x64, the product and upgrade codes, the installer's address under the
release address and its SHA-256, each in its file.

Arguments: msiinfo, the package, the manifests' folder, the release
address, the version."""
import hashlib
import os
import re
import subprocess
import sys


def main():
    msiinfo, package, manifests, release_url, version = sys.argv[1:6]
    table = subprocess.run([msiinfo, "export", package, "Property"], capture_output=True,
                           text=True, check=True).stdout
    properties = dict(line.split("\t", 1) for line in table.split("\n")[3:] if "\t" in line)
    with open(package, "rb") as msi:
        sha256 = hashlib.sha256(msi.read()).hexdigest().upper()
    identifier = "zadania.zadania"
    each = {"PackageIdentifier": [identifier], "PackageVersion": [version], "ManifestVersion": ["1.6.0"]}
    expected = {
        f"{identifier}.yaml": {"DefaultLocale": ["en-US"], "ManifestType": ["version"]},
        f"{identifier}.installer.yaml": {
            "Architecture": ["x64"],
            "InstallerType": ["msi"],
            "Scope": ["machine"],
            "InstallerUrl": [f"{release_url}/{os.path.basename(package)}"],
            "InstallerSha256": [sha256],
            "ProductCode": [properties["ProductCode"]] * 2,
            "UpgradeCode": [properties["UpgradeCode"]],
            "DisplayName": [properties["ProductName"]],
            "Publisher": [properties["Manufacturer"]],
            "DisplayVersion": [properties["ProductVersion"]],
            "ManifestType": ["installer"],
        },
        f"{identifier}.locale.en-US.yaml": {
            "PackageLocale": ["en-US"],
            "Publisher": [properties["Manufacturer"]],
            "PackageName": [properties["ProductName"]],
            "License": ["MIT"],
            "PackageUrl": [release_url],
            "ManifestType": ["defaultLocale"],
        },
    }
    failures = []
    found = sorted(os.listdir(manifests))
    if found != sorted(expected):
        failures.append(f"the manifests' folder holds {found}, not {sorted(expected)}")
    for name, fields_expected in expected.items():
        path = os.path.join(manifests, name)
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8") as manifest:
            text = manifest.read()
        # key -> every value it has, in order (the codes appear twice)
        fields = {}
        for key, value in re.findall(r"^\s*(?:- )?(\w+): (.+)$", text, re.MULTILINE):
            fields.setdefault(key, []).append(value.strip("'"))
        failures += [f"{name}: {key}: {fields.get(key)} instead of {value}"
                     for key, value in {**each, **fields_expected}.items() if fields.get(key) != value]
        unexpected = set(fields) - set(each) - set(fields_expected) - {"ShortDescription", "AppsAndFeaturesEntries",
                                                                       "Installers"}
        if unexpected:
            failures.append(f"{name}: fields not of this file: {sorted(unexpected)}")
    if properties["ProductVersion"] != version:
        failures.append(f"the package's ProductVersion is {properties['ProductVersion']}")
    for failure in failures:
        print(failure, file=sys.stderr)
    if not failures:
        print(f"{os.path.basename(manifests)}: the three manifests match {os.path.basename(package)}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
