#!/usr/bin/env bash
# Builds the last commit twice, in two directories of different depth, at two
# different times, with different time zones, umasks and locales (the .deb
# itself is always made with umask 022, as Debian's tools do), and, when run
# as root, the second time as another user (nobody); then checks that the
# release artifacts come out byte for byte the same: the default program,
# the standalone Linux tar.gz, the Debian package, their ARM counterparts,
# zadania.exe, the Windows zip and Installer package, and the web edition's
# index.html and zip. On a difference it shows what differs (with diffoscope when it is
# installed). The Windows artifacts are left out when mingw-w64 is missing,
# the web's when Emscripten or the page's npm packages (node_modules)
# are.
set -euo pipefail
source_repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

artifacts=(build/zadania build-linux/zadania-*-linux-*.tar.gz build-deb/zadania_*.deb)
windows=false
export windows
if command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    windows=true
    artifacts+=(build-windows/zadania.exe build-windows/zadania-*-win64.zip
                build-windows/zadania-*-win64.msi)
fi

# The ARM downloads, where Debian's cross compilers are here (and, for the
# Debian packages, the target's C library of Debian's multiarch).
arm=()
for pair in arm64:aarch64-linux-gnu armhf:arm-linux-gnueabihf; do
    arch=${pair%%:*}
    if command -v "${pair#*:}-g++" >/dev/null; then
        arm+=("linux-$arch")
        artifacts+=("build-linux-$arch/zadania-*-linux-*.tar.gz")
        if dpkg -s "libc6:$arch" >/dev/null 2>&1; then
            arm+=("deb-$arch")
            artifacts+=("build-deb-$arch/zadania_*_$arch.deb")
        fi
    fi
done
arm_workflows="${arm[*]}"
export arm_workflows

web=false
export web
if command -v em++ >/dev/null && [ -d "$source_repo/node_modules" ]; then
    web=true
    artifacts+=(build-web/index.html build-web/zadania-*-web.zip)
fi

# A clone of the last commit, with the web page's npm packages beside it.
clone() {
    git clone -q "$source_repo" "$1"
    if $web; then
        cp -r "$source_repo/node_modules" "$1/"
    fi
}

build_once() {
    local dir=$1
    [ "${2:-}" = built ] || clone "$dir"
    (
        cd "$dir"
        cmake -S . -B build -DBUILD_TESTING=OFF -DZADANIA_REPRODUCIBLE_PATHS=ON >/dev/null
        cmake --build build --target zadania --parallel >/dev/null
        cmake --workflow --preset linux >/dev/null
        cmake --preset deb -DBUILD_TESTING=OFF -Wno-dev >/dev/null 2>&1
        cmake --build --preset deb --parallel >/dev/null
        (umask 022 && cpack --preset deb >/dev/null)  # as dpkg-buildpackage does
        if $windows; then
            cmake --workflow --preset windows >/dev/null
        fi
        for workflow in $arm_workflows; do
            (umask 022 && cmake --workflow --preset "$workflow" >/dev/null)
        done
        if $web; then
            env -u EM_CACHE cmake --workflow --preset web >/dev/null
        fi
    )
}

first=$work/one
second=$work/second/build/at/another/depth
(umask 022 && TZ=UTC LC_ALL=C build_once "$first")
sleep 2  # a second later, so that a time of the build would differ
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
    # Cloned as root, built as nobody: git would not read a repository of
    # another owner, and nobody cannot write here.
    clone "$second"
    chown -R nobody: "$work/second"
    chmod o+x "$work"
    export -f build_once clone
    (umask 027 && TZ=Pacific/Chatham LC_ALL=C.UTF-8 HOME="$work/second" \
        setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
        bash -c 'set -euo pipefail; build_once "$0" built' "$second")
    echo "the second build ran as the user nobody"
else
    (umask 027 && TZ=Pacific/Chatham LC_ALL=C.UTF-8 build_once "$second")
    echo "both builds ran as $(id -un): run this as root to build the second as another user"
fi

status=0
for pattern in "${artifacts[@]}"; do
    one=$(compgen -G "$first/$pattern")
    two=$(compgen -G "$second/$pattern")
    if cmp -s "$one" "$two"; then
        echo "identical: $pattern ($(wc -c < "$one") bytes, sha256 $(sha256sum "$one" | cut -c1-16))"
    else
        status=1
        echo "DIFFERENT: $pattern" >&2
        if command -v diffoscope >/dev/null; then
            diffoscope --text - "$one" "$two" >&2 || true
        else
            cmp "$one" "$two" >&2 || true
        fi
    fi
done
exit $status
