#!/usr/bin/env bash
# The zip of the web edition, made by cpack from the web build: one folder
# zadania-VERSION-web/ with index.html, the guide, the licence with the
# notices of what the page holds and the Content-Security-Policy for a site;
# the page holds the program (also without WebAssembly) and the terminal,
# and the program's icon, and names no script or style to fetch; the
# policy names each of its scripts by its hash, and every byte is ASCII;
# beside it the site form's folder, site/.
# Arguments: the web build, the source directory, the version.
set -euo pipefail
build=$1
source_dir=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G ZIP -B "$work" >/dev/null)
zip=$work/zadania-$version-web.zip
[ -f "$zip" ] || { echo "cpack made no $(basename "$zip")" >&2; exit 1; }
status=0
fail() {
    echo "$*" >&2
    status=1
}
"$source_dir/tests/install/check_checksums.sh" "$work" "$(basename "$zip")" || fail "its SHA256SUMS does not verify"
members=$(python3 -c 'import sys, zipfile; print("\n".join(sorted(n for n in zipfile.ZipFile(sys.argv[1]).namelist() if not n.endswith("/"))))' "$zip")
folder=zadania-$version-web
site_files="content-security-policy.txt icon-180.png icon-192.png icon-512.png icon.svg index.html
manifest.webmanifest page.js service_worker.js terminal.js zadania-without-webassembly.js zadania.css
zadania.js zadania.wasm"
expected="$folder/LICENSE.txt
$folder/README.txt
$folder/content-security-policy.txt
$folder/index.html
$(for file in $site_files; do echo "$folder/site/$file"; done)"
[ "$members" = "$expected" ] || fail "the zip holds:"$'\n'"$members"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$work"
python3 "$source_dir/tests/support/check_guide.py" "$work/$folder/README.txt" web "$version" >/dev/null || status=1
for notice in "xterm.js authors" "Emscripten authors" "Rich Felker" "MIT License"; do
    grep -q "$notice" "$work/$folder/LICENSE.txt" || fail "LICENSE.txt lacks the notice of $notice"
done
page=$work/$folder/index.html
grep -q 'createZadania' "$page" || fail "index.html does not hold the program"
python3 - "$page" "$work/$folder/content-security-policy.txt" <<'CHECK' || status=1
import base64, gzip, hashlib, re, sys
raw = open(sys.argv[1], "rb").read()
beyond = [i for i, byte in enumerate(raw) if byte > 0x7f]
if beyond:
    sys.exit("index.html has %d bytes beyond ASCII (the first at %d): a server's charset label "
             "would change its scripts and their hashes" % (len(beyond), beyond[0]))
page = raw.decode("ascii")
policy = open(sys.argv[2], encoding="utf-8").read()
scripts = re.findall(r"<script>(.*?)</script>", page, re.S)
packed = re.findall(r'<script type="text/plain" id="program-without-webassembly">(.*?)</script>',
                    page, re.S)
fallback = gzip.decompress(base64.b64decode(packed[0])).decode() if packed else ""
if "createZadaniaWithoutWebAssembly" not in fallback:
    sys.exit("index.html does not hold the program without WebAssembly")
if any(ord(c) > 0x7f for c in fallback):
    sys.exit("the program without WebAssembly has characters beyond ASCII")
scripts.append(fallback)
missing = [i for i, text in enumerate(scripts)
           if "'sha256-%s'" % base64.b64encode(hashlib.sha256(text.encode()).digest()).decode()
           not in policy]
if not scripts or missing or "'wasm-unsafe-eval'" not in policy:
    sys.exit("content-security-policy.txt does not allow scripts %s of %d, or WebAssembly: %s"
             % (missing, len(scripts), policy))
CHECK
icon="data:image/svg+xml;base64,$(base64 -w0 "$source_dir/packaging/icon/zadania.svg")"
grep -qF "<link rel=\"icon\" type=\"image/svg+xml\" href=\"$icon\">" "$page" ||
    fail "index.html's icon is not packaging/icon/zadania.svg"
grep -q 'class="xterm' "$page" || grep -q 'xterm-helper-textarea' "$page" || fail "index.html does not hold xterm.js"
if grep -Eq '<(script|link)[^>]* (src|href)="[^d#]' "$page"; then
    fail "index.html loads a script or a style from elsewhere: $(grep -Eo '<(script|link)[^>]* (src|href)="[^"]*"' "$page" | head -3)"
fi
# The site form: nothing inline (a site's policy of 'self' alone runs it),
# every script ASCII, and the service worker keeping every file of it.
python3 - "$work/$folder/site" <<'CHECK' || status=1
import json, os, re, sys
site = sys.argv[1]
page = open(os.path.join(site, "index.html"), encoding="ascii").read()
inline = re.findall(r"<script(?![^>]*\bsrc=)[^>]*>|<style\b|\sstyle=|\son[a-z]+=", page)
if inline:
    sys.exit("site/index.html has inline scripts or styles: %s" % inline)
for name in os.listdir(site):
    if name.endswith((".js", ".css", ".html", ".webmanifest")):
        data = open(os.path.join(site, name), "rb").read()
        if any(byte > 0x7f for byte in data):
            sys.exit("site/%s has bytes beyond ASCII" % name)
import hashlib
def sha256_of(name):
    return hashlib.sha256(open(os.path.join(site, name), "rb").read()).hexdigest()
worker = open(os.path.join(site, "service_worker.js"), encoding="ascii").read()
kept = json.loads(re.search(r"^const FILES = (\[.*\]);$", worker, re.M).group(1))
# Each file by the address that carries its hash, with its SHA-256.
names = sorted(set(os.listdir(site)) - {"service_worker.js", "content-security-policy.txt", "index.html"})
wanted = [{"url": "./", "sha256": sha256_of("index.html")}] + [
    {"url": "%s?v=%s" % (name, sha256_of(name)[:16]), "sha256": sha256_of(name)} for name in names]
if kept != wanted:
    sys.exit("the service worker keeps %s, not the folder's %s" % (kept, wanted))
# The page loads each of its files by that address, and names those its
# script loads.
addresses = {entry["url"] for entry in wanted}
loaded = re.findall(r'(?:src|href)="([^"]+)"', page)
loaded += json.loads(re.search(r"data-files='([^']*)'", page).group(1)).values()
stale = [address for address in loaded if address not in addresses]
if stale or not loaded:
    sys.exit("site/index.html loads files by addresses that are not their versions': %s" % stale)
manifest = json.load(open(os.path.join(site, "manifest.webmanifest")))
sizes = {icon["sizes"] for icon in manifest["icons"] if icon["type"] == "image/png"}
if not {"192x192", "512x512"} <= sizes or manifest.get("theme_color") is None:
    sys.exit("the manifest has no PNG icons of 192 and 512 or no theme colour: %s" % manifest)
CHECK
[ $status -eq 0 ] && echo "$(basename "$zip"): index.html with the program and the terminal, README.txt, LICENSE.txt with the notices, the policy"
exit $status
