#!/usr/bin/env bash
# The distributions' recipes, built from the source release as their
# packagers build them, each running the suite in its check step:
#   fedora: the tarball alone, by rpmbuild -ta (its zadania.spec), with
#           Fedora's flags and cmake macros (fedora.macros; its
#           BuildRequires are Fedora's packages, so not checked here); then
#           rpmlint must find no error in the package or the source package;
#   arch:   packaging/PKGBUILD by makepkg (with no pacman here, PACMAN=true;
#           --nodeps), as an unprivileged user (nobody when run as root)
#           with a TMPDIR of its own, with Arch's flags, its checksum filled
#           in as the source_release target fills it; its depends must cover
#           the libraries the program needs.
# Then the package must hold the program, its manual page, the licence
# where the distribution keeps licences and the desktop's files, and the
# program from it must answer a dialogue. A failed build shows its failed
# tests' own messages.
# Arguments: fedora|arch, the source directory, the version, the build
# directory (which holds the recipes with the version filled in).
set -euo pipefail
# shellcheck source=tests/install/task_8.sh
. "$(dirname "$0")/task_8.sh"
kind=$1
source_dir=$2
version=$3
build=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
chmod 755 "$work"
tarball=zadania-$version.tar.gz
if git -C "$source_dir" rev-parse --show-toplevel >/dev/null 2>&1; then
    "$source_dir/packaging/make_source_release.sh" "$source_dir" "$work/$tarball" "$version" \
        "$build/packaging/zadania.spec" working-tree >/dev/null
else
    mkdir "$work/zadania-$version"
    "$here/copy_sources.sh" "$source_dir" "$work/zadania-$version"
    cp "$build/packaging/zadania.spec" "$work/zadania-$version/"
    tar -C "$work" -czf "$work/$tarball" "zadania-$version"
    rm -rf "${work:?}/zadania-$version"
fi

status=0
fail() {
    echo "$*" >&2
    status=1
}
log=$work/build.log
# Where the package is unpacked; the licence where both keep licences.
root=$work/root
mkdir "$root"
licence=/usr/share/licenses/zadania/LICENSE
case $kind in
fedora)
    top=$work/rpmbuild
    if ! rpmbuild -ta --nodeps --load "$here/fedora.macros" --define "_topdir $top" \
        "$work/$tarball" > "$log" 2>&1; then
        "$here/show_build_failure.sh" "$log" >&2
        fail "rpmbuild -ta failed"
    fi
    package=$(find "$top/RPMS" -name "zadania-$version-1*.rpm" | head -n 1)
    [ -n "$package" ] || { echo "rpmbuild made no package" >&2; exit 1; }
    source_package=$(find "$top/SRPMS" -name "zadania-$version-1*.src.rpm" | head -n 1)
    [ -n "$source_package" ] || fail "rpmbuild made no source package"
    # rpmlint with Fedora's settings where they differ from its defaults.
    lint=$(rpmlint -c "$here/rpmlint-fedora.toml" "$package" ${source_package:+"$source_package"} 2>&1) ||
        fail "rpmlint finds errors:"$'\n'"$(grep -E ': E: | errors, ' <<< "$lint")"
    rpm -qp --changelog "$package" 2>/dev/null | head -n 1 | grep -q -- "- $version-1\$" ||
        fail "the package's changelog does not begin with $version-1: $(rpm -qp --changelog "$package" | head -n 1)"
    for validator in desktop-file-validate appstreamcli; do
        grep -q "^+ $validator " "$log" || fail "the %check step did not run $validator"
    done
    listing=$(rpm -qlp "$package" 2>/dev/null)
    rpm2cpio "$package" | bsdtar -C "$root" -xf -
    ;;
arch)
    recipe=$work/arch
    mkdir "$recipe"
    cp "$work/$tarball" "$recipe/"
    cmake -DPKGBUILD="$build/packaging/PKGBUILD" -DTARBALL="$recipe/$tarball" -DOUTPUT="$recipe/PKGBUILD" \
        -P "$source_dir/packaging/arch/fill_checksum.cmake"
    sum=$(sha256sum "$recipe/$tarball" | cut -d' ' -f1)
    grep -qx "sha256sums=('$sum')" "$recipe/PKGBUILD" || fail "the PKGBUILD does not carry the tarball's SHA-256"
    # Arch's makepkg.conf flags, over this system's makepkg.conf.
    { cat /etc/makepkg.conf
      echo 'CFLAGS="-march=x86-64 -mtune=generic -O2 -pipe -fno-plt -fexceptions -Wp,-D_FORTIFY_SOURCE=3 -Wformat -Werror=format-security -fstack-clash-protection -fcf-protection -fno-omit-frame-pointer -mno-omit-leaf-frame-pointer"'
      echo 'CXXFLAGS="$CFLAGS -Wp,-D_GLIBCXX_ASSERTIONS"'
      echo 'LDFLAGS="-Wl,-O1 -Wl,--sort-common -Wl,--as-needed -Wl,-z,relro -Wl,-z,now"'
      echo "PKGEXT='.pkg.tar.gz'"
      echo "MAKEFLAGS='-j$(nproc)'"
    } > "$recipe/makepkg.conf"
    # makepkg's user's own TMPDIR: the caller's may be one it cannot write.
    mkdir "$recipe/tmp"
    as_user=()
    if [ "$(id -u)" -eq 0 ]; then
        chown -R nobody:nogroup "$recipe"
        as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
    if ! (cd "$recipe" && "${as_user[@]}" env HOME="$recipe" TMPDIR="$recipe/tmp" PACMAN=true \
        makepkg --config "$recipe/makepkg.conf" --nodeps --noconfirm --cleanbuild) > "$log" 2>&1; then
        "$here/show_build_failure.sh" "$log" >&2
        fail "makepkg failed"
    fi
    package=$(find "$recipe" -maxdepth 1 -name "zadania-$version-1-*.pkg.tar.gz" | head -n 1)
    [ -n "$package" ] || { echo "makepkg made no package" >&2; exit 1; }
    listing=$(bsdtar -tf "$package" | sed 's|^|/|')
    grep -qx '/.PKGINFO' <<< "$listing" || fail "the package has no .PKGINFO"
    bsdtar -C "$root" -xf "$package"
    # Each library the program needs, by the Arch package that holds it.
    depends=$(sed -n 's/^depend = //p' "$root/.PKGINFO")
    for library in $(objdump -p "$root/usr/bin/zadania" | awk '$1 == "NEEDED" { print $2 }'); do
        case $library in
        libc.so.* | libm.so.* | ld-linux*) holder=glibc ;;
        libstdc++.so.* | libgcc_s.so.*) holder=gcc-libs ;;
        *) holder="no package this test knows" ;;
        esac
        grep -qx "$holder" <<< "$depends" ||
            fail "the program needs $library ($holder), and the package depends on: $(echo $depends)"
    done
    ;;
*)
    echo "usage: $0 fedora|arch SOURCE VERSION BUILD" >&2
    exit 2
    ;;
esac
# The suite ran in the check step, and passed, none skipped for want of GoogleTest.
grep -q '100% tests passed' "$log" || fail "the check step did not run the suite to a pass"
! grep -q 'Tests are off' "$log" || fail "the build had no tests"
for file in /usr/bin/zadania /usr/share/man/man1/zadania.1.gz "$licence" \
    /usr/share/applications/invalid.zadania.zadania.desktop \
    /usr/share/metainfo/invalid.zadania.zadania.metainfo.xml /usr/share/doc/zadania/README.txt; do
    grep -qx "$file" <<< "$listing" || fail "the package lacks $file"
done
[ "$(grep -c LICENSE <<< "$listing")" -eq 1 ] || fail "the package holds the licence more than once: $(grep LICENSE <<< "$listing")"
answer=$(setsid "$root/usr/bin/zadania" <<< "$task_8_typed" || true)
[ "$answer" = "$task_8_written" ] ||
    fail "the packaged program answered: $answer"
tests_run=$(grep -o '[0-9]*% tests passed, 0 tests failed out of [0-9]*' "$log" | tail -n 1)
[ $status -eq 0 ] && echo "$kind: $(basename "$package") built from $tarball; its check: $tests_run"
exit $status
