#!/usr/bin/env bash
# The signing settings refused when configuring: a key, a password file or
# a token's PIN file inside the source tree, also where the tree is reached
# through a symbolic link; a PIN in the key's URI; a token's key without
# its module; a key that is neither a file nor a pkcs11: URI. The same
# settings with the secrets outside the tree are taken.
# The tree is a folder of links to the source's entries, reached through a
# link of its own, so that nothing is written into the source.
# Arguments: the source directory, a folder for the test's trees and builds.
set -euo pipefail
source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work/tree" "$work/outside"
for entry in "$source_dir"/* "$source_dir"/.git; do
    ln -s "$entry" "$work/tree/"
done
ln -s tree "$work/linked-tree"
tree=$work/linked-tree
for folder in "$work/tree" "$work/outside"; do
    printf 'not a real key\n' >"$folder/key.pem"
    printf '123456' >"$folder/pin"
done
# Any file stands for the module and the certificate: configuring reads neither.
module=$work/outside/module.so
touch "$module" "$work/outside/certificate.pem"
certificate=(-DZADANIA_SIGNING_CERTIFICATE="$work/outside/certificate.pem")
status=0

configure() {
    rm -rf "$work/build"
    { cmake -S "$tree" -B "$work/build" -DBUILD_TESTING=OFF "$@" >/dev/null; } 2>&1
}

# Each case: what the build must say, then its settings.
refused() {
    local expected=$1 said
    shift
    if said=$(configure "$@"); then
        echo "taken, though it must be refused ($expected): $*" >&2
        status=1
    # CMake wraps a long message across lines: compared with its spaces joined.
    elif ! tr -s '[:space:]' ' ' <<<"$said" | grep -qF -- "$expected"; then
        echo "refused without saying '$expected': $*" >&2
        echo "$said" >&2
        status=1
    fi
}
token_key="pkcs11:token=zadania;object=signer;type=private"
refused "is in the source tree" "${certificate[@]}" -DZADANIA_SIGNING_KEY="$tree/key.pem"
refused "is in the source tree" "${certificate[@]}" -DZADANIA_SIGNING_KEY="$work/tree/key.pem"
refused "is in the source tree" "${certificate[@]}" -DZADANIA_SIGNING_KEY="$work/outside/key.pem" \
    -DZADANIA_SIGNING_KEY_PASSWORD_FILE="$tree/pin"
refused "is in the source tree" "${certificate[@]}" -DZADANIA_SIGNING_PKCS11_MODULE="$module" \
    -DZADANIA_SIGNING_KEY="$token_key;pin-source=file:$tree/pin"
refused "is in the source tree" "${certificate[@]}" -DZADANIA_SIGNING_PKCS11_MODULE="$module" \
    -DZADANIA_SIGNING_KEY="$token_key" -DZADANIA_SIGNING_KEY_PASSWORD_FILE="$tree/pin"
refused "not taken in the key's URI" "${certificate[@]}" -DZADANIA_SIGNING_PKCS11_MODULE="$module" \
    -DZADANIA_SIGNING_KEY="$token_key;pin-value=123456"
refused "needs its PKCS#11 module" "${certificate[@]}" -DZADANIA_SIGNING_KEY="$token_key"
refused "neither a file nor a pkcs11: URI" "${certificate[@]}" -DZADANIA_SIGNING_KEY="$work/outside/none.pem"
refused "needs both" -DZADANIA_SIGNING_KEY="$work/outside/key.pem"

# Outside the tree, the same settings are taken, and the URI is kept whole.
taken() {
    local said
    if ! said=$(configure "$@"); then
        echo "refused, though every secret is outside the tree: $*" >&2
        echo "$said" >&2
        status=1
    fi
}
taken "${certificate[@]}" -DZADANIA_SIGNING_KEY="$work/outside/key.pem" \
    -DZADANIA_SIGNING_KEY_PASSWORD_FILE="$work/outside/pin"
taken "${certificate[@]}" -DZADANIA_SIGNING_PKCS11_MODULE="$module" \
    -DZADANIA_SIGNING_KEY="$token_key;pin-source=file:$work/outside/pin"
kept=$(sed -n 's/^ZADANIA_SIGNING_KEY:[A-Z]*=//p' "$work/build/CMakeCache.txt")
[ "$kept" = "$token_key;pin-source=file:$work/outside/pin" ] ||
    { echo "the key's URI was kept as '$kept'" >&2; status=1; }

rm -rf "$work"
[ "$status" -eq 0 ] && echo "the signing settings: secrets in the tree and a PIN in the URI refused"
exit "$status"
