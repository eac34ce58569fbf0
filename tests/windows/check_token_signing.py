#!/usr/bin/env python3
"""Signing as a publisher with a key on a token does it: a throwaway key
imported into a SoftHSM2 token of the test's own, given to the build as a
pkcs11: URI (with ; between its attributes, which CMake must not split),
the token's PIN in a password file, and an RFC 3161 timestamp server on
127.0.0.1 (openssl ts -reply behind a small HTTP responder). zadania.exe and
the Installer package must verify with osslsigncode and carry the server's
timestamp; the PIN must be in none of the build's files.

Arguments: the source directory, the version, osslsigncode, openssl,
softhsm2-util, the SoftHSM2 module."""
import http.server
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading

PIN = "735190"
TSA_CONFIG = """[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
serial = {serial}
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
accuracy = secs:1
ess_cert_id_alg = sha256
"""


def run(*command, **options):
    return subprocess.run(command, check=True, stdout=subprocess.DEVNULL, **options)


def start_timestamp_server(openssl, folder):
    """An RFC 3161 server: each POSTed request answered by openssl ts."""
    key, certificate = folder / "tsa-key.pem", folder / "tsa-certificate.pem"
    run(openssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "30",
        "-subj", "/CN=zadania throwaway test timestamps",
        "-addext", "extendedKeyUsage=critical,timeStamping",
        "-keyout", str(key), "-out", str(certificate), stderr=subprocess.DEVNULL)
    (folder / "serial").write_text("01\n")
    config = folder / "tsa.cnf"
    config.write_text(TSA_CONFIG.format(serial=folder / "serial"))
    answered = []

    class Responder(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            request = folder / "request.tsq"
            request.write_bytes(self.rfile.read(int(self.headers["Content-Length"])))
            reply = subprocess.run([openssl, "ts", "-reply", "-queryfile", str(request),
                                    "-config", str(config), "-inkey", str(key),
                                    "-signer", str(certificate)], capture_output=True)
            answered.append(reply.returncode)
            self.send_response(200 if reply.returncode == 0 else 500)
            self.send_header("Content-Type", "application/timestamp-reply")
            self.send_header("Content-Length", str(len(reply.stdout)))
            self.end_headers()
            self.wfile.write(reply.stdout)

        def log_message(self, *arguments):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Responder)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return f"http://127.0.0.1:{server.server_port}/", certificate, answered


def main():
    source_dir, version, osslsigncode, openssl, softhsm2_util, module = sys.argv[1:7]
    work = pathlib.Path(tempfile.mkdtemp(prefix="zadania-token-signing-"))
    failures = []
    check = lambda condition, failure: condition or failures.append(failure)

    # The throwaway certificate, its key moved onto a token.
    keys = work / "keys"
    (keys / "tokens").mkdir(parents=True)
    certificate, key = keys / "certificate.pem", keys / "key.pem"
    run(openssl, "req", "-x509", "-newkey", "rsa:3072", "-nodes", "-days", "30",
        "-subj", "/CN=zadania throwaway test signer", "-addext", "extendedKeyUsage=codeSigning",
        "-keyout", str(key), "-out", str(certificate), stderr=subprocess.DEVNULL)
    config = keys / "softhsm2.conf"
    config.write_text(f"directories.tokendir = {keys / 'tokens'}\nobjectstore.backend = file\n"
                      "log.level = ERROR\n")
    environment = dict(os.environ, SOFTHSM2_CONF=str(config))
    run(softhsm2_util, "--init-token", "--free", "--label", "zadania-test", "--pin", PIN,
        "--so-pin", "12345678", env=environment)
    pkcs8 = keys / "key.pkcs8.pem"
    run(openssl, "pkcs8", "-topk8", "-nocrypt", "-in", str(key), "-out", str(pkcs8))
    run(softhsm2_util, "--import", str(pkcs8), "--token", "zadania-test", "--label", "signer",
        "--id", "01", "--pin", PIN, env=environment)
    key.unlink()
    pkcs8.unlink()
    pin_file = keys / "pin"
    pin_file.write_text(PIN)
    timestamp_url, tsa_certificate, answered = start_timestamp_server(openssl, keys)

    build = work / "build"
    run("cmake", "-S", source_dir, "-B", str(build),
        f"-DCMAKE_TOOLCHAIN_FILE={source_dir}/cmake/mingw-w64-x86_64.cmake",
        "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF",
        f"-DZADANIA_SIGNING_CERTIFICATE={certificate}",
        "-DZADANIA_SIGNING_KEY=pkcs11:token=zadania-test;object=signer;type=private",
        f"-DZADANIA_SIGNING_PKCS11_MODULE={module}",
        f"-DZADANIA_SIGNING_KEY_PASSWORD_FILE={pin_file}",
        f"-DZADANIA_SIGNING_TIMESTAMP_URL={timestamp_url}", env=environment)
    built = subprocess.run(["cmake", "--build", str(build)], env=environment,
                           capture_output=True, text=True)
    check(built.returncode == 0, f"the build failed:\n{built.stdout[-3000:]}{built.stderr[-3000:]}")

    for name in ["zadania.exe", f"zadania-{version}-win64.msi"]:
        if built.returncode != 0:
            break
        verified = subprocess.run([osslsigncode, "verify", "-CAfile", str(certificate),
                                   "-TSA-CAfile", str(tsa_certificate), "-in", str(build / name)],
                                  capture_output=True, text=True)
        said = verified.stdout + verified.stderr
        check(verified.returncode == 0, f"{name} does not verify:\n{said}")
        check("Timestamp time:" in said and "Timestamp Server Signature verification: ok" in said,
              f"{name} carries no verified timestamp:\n{said}")
    check(answered.count(0) >= 2, f"the timestamp server answered {answered}, not twice or more")

    holding_pin = [str(path) for path in build.rglob("*")
                   if path.is_file() and PIN.encode() in path.read_bytes()]
    check(not holding_pin, f"the build's files hold the token's PIN: {holding_pin}")

    for failure in failures:
        print(failure, file=sys.stderr)
    if not failures:
        print("signed with a key on a token, timestamped: zadania.exe and the Installer package "
              "verify with their timestamps; the PIN is in no build file")
    shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
