#!/usr/bin/env python3
"""Signing, as a release build does it with its own keys, here with
throwaway ones made for the test: a self-signed code-signing certificate
and key (openssl) and an OpenPGP key in a keyring of the test's own (gpg).
A Windows build is made unsigned, then configured again with the keys:
zadania.exe (also inside the zip) and the Installer package must verify
(osslsigncode verify, with the certificate as the one trusted), SHA256SUMS
must verify with its detached signature (gpg --verify) and its files, be
made at the release's time and be the same file when made again; a
tampered copy of zadania.exe must fail; and the signed zadania.exe must be
the unsigned one byte for byte but for what Authenticode adds (the header's
checksum, the certificate table's entry, the signature after the end).

The keys and the build are in a temporary folder: the build refuses a key
inside the source tree.

Arguments: the source directory, the version, osslsigncode, openssl, gpg."""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import zipfile

import pefile


# The release's time for the test's builds (2026-01-01).
RELEASE_EPOCH = 1767225600


def run(*command, **options):
    return subprocess.run(command, check=True, stdout=subprocess.DEVNULL, **options)


def unsigned_bytes(data):
    """The bytes of a PE file that Authenticode leaves as they were: all but
    the optional header's checksum and certificate table entry, up to where
    the certificate table (the signature) starts."""
    pe = pefile.PE(data=data, fast_load=True)
    checksum = pe.OPTIONAL_HEADER.get_field_absolute_offset("CheckSum")
    table = pe.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_SECURITY"]]
    entry = table.get_file_offset()
    end = table.VirtualAddress if table.VirtualAddress else len(data)
    kept = bytearray(data[:end])
    kept[checksum:checksum + 4] = bytes(4)
    kept[entry:entry + 8] = bytes(8)
    return bytes(kept).rstrip(b"\0")


def main():
    source_dir, version, osslsigncode, openssl, gpg = sys.argv[1:6]
    work = pathlib.Path(tempfile.mkdtemp(prefix="zadania-signing-"))
    keys = work / "keys"
    keys.mkdir(parents=True)
    failures = []
    check = lambda condition, failure: condition or failures.append(failure)

    # The throwaway keys.
    certificate, key = keys / "certificate.pem", keys / "key.pem"
    run(openssl, "req", "-x509", "-newkey", "rsa:3072", "-nodes", "-days", "30",
        "-subj", "/CN=zadania throwaway test signer", "-addext", "extendedKeyUsage=codeSigning",
        "-keyout", str(key), "-out", str(certificate), stderr=subprocess.DEVNULL)
    gnupg_home = keys / "gnupg"
    gnupg_home.mkdir(mode=0o700)
    gpg_environment = dict(os.environ, GNUPGHOME=str(gnupg_home), SOURCE_DATE_EPOCH=str(RELEASE_EPOCH))
    # The OpenPGP key is older than the release, as a publisher's is.
    run(gpg, "--batch", "--passphrase", "", f"--faked-system-time={RELEASE_EPOCH - 86400}",
        "--quick-generate-key", "zadania throwaway test signer <test@zadania.invalid>", "rsa3072",
        "sign", "never", env=gpg_environment, stderr=subprocess.DEVNULL)
    listing = subprocess.run([gpg, "--batch", "--with-colons", "--list-secret-keys"], env=gpg_environment,
                             capture_output=True, text=True, check=True).stdout
    fingerprint = next(line.split(":")[9] for line in listing.splitlines() if line.startswith("fpr:"))

    # The build, unsigned, then signed.
    build = work / "build"
    configure = ["cmake", "-S", source_dir, "-B", str(build),
                 f"-DCMAKE_TOOLCHAIN_FILE={source_dir}/cmake/mingw-w64-x86_64.cmake",
                 "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF", "-DZADANIA_REPRODUCIBLE_PATHS=ON"]
    run(*configure, env=gpg_environment)
    run("cmake", "--build", str(build), env=gpg_environment)
    exe, msi = build / "zadania.exe", build / f"zadania-{version}-win64.msi"
    unsigned = exe.read_bytes()
    run(*configure, f"-DZADANIA_SIGNING_CERTIFICATE={certificate}", f"-DZADANIA_SIGNING_KEY={key}",
        f"-DZADANIA_OPENPGP_KEY={fingerprint}", env=gpg_environment)
    run("cmake", "--build", str(build), env=gpg_environment)
    run("cpack", cwd=build, env=gpg_environment)

    verify = lambda path: subprocess.run([osslsigncode, "verify", "-CAfile", str(certificate),
                                          "-in", str(path)], capture_output=True, text=True)
    for path in [exe, msi]:
        result = verify(path)
        check(result.returncode == 0, f"{path.name} does not verify: {result.stdout}{result.stderr}")
    zipped = build / "zipped.exe"
    with zipfile.ZipFile(build / f"zadania-{version}-win64.zip") as archive:
        zipped.write_bytes(archive.read("zadania.exe"))
    check(verify(zipped).returncode == 0, "the zip's zadania.exe does not verify")
    check(zipped.read_bytes() == exe.read_bytes(), "the zip's zadania.exe is not the signed one")

    tampered = build / "tampered.exe"
    data = bytearray(exe.read_bytes())
    data[len(data) // 3] ^= 0xFF
    tampered.write_bytes(bytes(data))
    check(verify(tampered).returncode != 0, "a tampered zadania.exe verifies")

    signed = exe.read_bytes()
    check(signed != unsigned, "zadania.exe is the same file signed")
    before, after = unsigned_bytes(unsigned), unsigned_bytes(signed)
    if before != after:
        differing = [i for i in range(min(len(before), len(after))) if before[i] != after[i]]
        failures.append(f"signing changed zadania.exe beyond the signature, its entry and the checksum: "
                        f"{len(unsigned)} bytes unsigned, {len(signed)} signed, "
                        f"{len(differing)} differing from offset {differing[:1]}")
        (work / "unsigned.exe").write_bytes(unsigned)
        keep = pathlib.Path(tempfile.mkdtemp(prefix="zadania-signing-difference-")) / "build"
        shutil.copytree(build, keep, ignore=shutil.ignore_patterns("CMakeFiles", "_CPack_Packages"))
        shutil.copy(work / "unsigned.exe", keep / "unsigned.exe")
        failures.append(f"both kept in {keep}")

    sums = build / "SHA256SUMS"
    verified = subprocess.run([gpg, "--batch", "--verify", f"{sums}.asc", str(sums)],
                              env=gpg_environment, capture_output=True, text=True)
    check(verified.returncode == 0, f"gpg --verify SHA256SUMS.asc: {verified.stderr}")
    made_at = subprocess.run([gpg, "--batch", "--status-fd", "1", "--verify", f"{sums}.asc", str(sums)],
                             env=gpg_environment, capture_output=True, text=True).stdout
    times = [line.split()[4] for line in made_at.splitlines() if line.startswith("[GNUPG:] VALIDSIG")]
    check(times == [str(RELEASE_EPOCH)], f"SHA256SUMS.asc is not made at the release's time "
                                         f"{RELEASE_EPOCH}, but at {times}")
    first_signature = pathlib.Path(f"{sums}.asc").read_bytes()
    run("cpack", cwd=build, env=gpg_environment)
    check(pathlib.Path(f"{sums}.asc").read_bytes() == first_signature,
          "SHA256SUMS.asc is another file when made again")

    # A key newer than the release signs at its own time, the earliest gpg takes.
    run(gpg, "--batch", "--passphrase", "", "--quick-generate-key",
        "zadania newer test signer <newer@zadania.invalid>", "ed25519", "sign", "1d",
        env=gpg_environment, stderr=subprocess.DEVNULL)
    newer = subprocess.run([gpg, "--batch", "--with-colons", "--list-secret-keys", "newer@zadania.invalid"],
                           env=gpg_environment, capture_output=True, text=True, check=True).stdout
    newer_key = next(line.split(":") for line in newer.splitlines() if line.startswith("sec:"))
    listed = work / "listed"
    listed.mkdir()
    (listed / "file").write_text("a release's file\n")
    run("cmake", f"-DFILES={listed / 'file'}", f"-DOPENPGP_KEY={newer_key[4]}", f"-DGPG={gpg}",
        f"-DEPOCH={RELEASE_EPOCH}", "-P", f"{source_dir}/packaging/write_checksums.cmake",
        env=gpg_environment, stderr=subprocess.DEVNULL)
    newer_made_at = subprocess.run([gpg, "--batch", "--status-fd", "1", "--verify",
                                    str(listed / "SHA256SUMS.asc"), str(listed / "SHA256SUMS")],
                                   env=gpg_environment, capture_output=True, text=True).stdout
    newer_times = [line.split()[4] for line in newer_made_at.splitlines()
                   if line.startswith("[GNUPG:] VALIDSIG")]
    check(newer_times == [newer_key[5]], f"a key newer than the release (made at {newer_key[5]}) "
                                         f"signed at {newer_times}")
    downloads = [f"zadania-{version}-win64.zip", msi.name]
    checked = subprocess.run([f"{source_dir}/tests/install/check_checksums.sh", str(build), *downloads])
    check(checked.returncode == 0, "SHA256SUMS does not verify the signed files")

    for failure in failures:
        print(failure, file=sys.stderr)
    if not failures:
        print("signed with throwaway keys: zadania.exe, the Installer package, SHA256SUMS verify; "
              "a tampered exe fails; only the signature's bytes differ")
    shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
