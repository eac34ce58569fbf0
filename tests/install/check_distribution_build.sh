#!/usr/bin/env bash
# Builds the source release as a distribution does: a minimal debian/ of
# debhelper's cmake build system, with no option of the project's, built by
# dpkg-buildpackage with Debian's flags. lintian (pedantic, informational and
# experimental tags) and blhc (the build log's hardening check) must find
# nothing, and the package's program must answer.
# With a third argument, a Debian architecture, it cross-builds the package
# for it (dpkg-buildpackage -a, as a cross-building buildd does, with the
# target's libgtest-dev installed) and asks the program under qemu.
# Arguments: the source directory, the version, the build directory (its
# package-description.txt: the summary line, then the long text; its
# packaging/zadania.spec for the source release), [the host architecture].
set -euo pipefail
source_dir=$1
version=$2
build_dir=$3
description_file=$build_dir/package-description.txt
host_arch=${4:-$(dpkg --print-architecture)}
summary=$(head -n 1 "$description_file")
long_description=$(tail -n +2 "$description_file" | sed 's/^/ /')
build_options=(-b)
run_on_host=()
if [ "$host_arch" != "$(dpkg --print-architecture)" ]; then
    build_options=(-a"$host_arch" -B)
    run_on_host=("qemu-$(dpkg-architecture -a"$host_arch" -qDEB_HOST_GNU_CPU 2>/dev/null)-static")
fi
work=$(mktemp -d)
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
# The source release, as a distribution takes it for its upstream tarball
# (here of the tracked files as they are now, committed or not); from a
# tree that is no git checkout, its files without the build folders.
tree=$work/zadania-$version
if git -C "$source_dir" rev-parse --show-toplevel >/dev/null 2>&1; then
    "$source_dir/packaging/make_source_release.sh" "$source_dir" "$work/zadania_$version.orig.tar.gz" \
        "$version" "$build_dir/packaging/zadania.spec" working-tree >/dev/null
    tar -C "$work" -xzf "$work/zadania_$version.orig.tar.gz"
else
    mkdir "$tree"
    "$(dirname "$0")/copy_sources.sh" "$source_dir" "$tree"
fi

mkdir -p "$tree/debian/source"
echo '3.0 (quilt)' > "$tree/debian/source/format"
cp "$tree/packaging/copyright" "$tree/debian/copyright"
cat > "$tree/debian/control" <<CONTROL
Source: zadania
Section: education
Priority: optional
Maintainer: zadania developers <developers@zadania.invalid>
Build-Depends: debhelper-compat (= 13), cmake, googletest, libgtest-dev, librsvg2-bin
Standards-Version: 4.6.2
Rules-Requires-Root: no

Package: zadania
Architecture: any
Depends: \${shlibs:Depends}, \${misc:Depends}
Description: $summary
$long_description
CONTROL
cat > "$tree/debian/changelog" <<CHANGELOG
zadania ($version-1) unstable; urgency=medium

  * Built from the upstream source.

 -- zadania developers <developers@zadania.invalid>  $(date -R -u -d @"${SOURCE_DATE_EPOCH:-0}")
CHANGELOG
# A first upload would close its ITP bug; this one is built to be checked,
# not uploaded.
echo 'zadania: initial-upload-closes-no-bugs' > "$tree/debian/zadania.lintian-overrides"
# The licence is in debian/copyright: the upstream LICENSE is not installed.
printf '%s\n' '#!/usr/bin/make -f' '%:' $'\tdh $@ --buildsystem=cmake' \
    'override_dh_auto_configure:' $'\tdh_auto_configure -- -DZADANIA_LICENSE_DIR=' \
    > "$tree/debian/rules"
chmod +x "$tree/debian/rules"

# The log starts as a buildd's does, with the build options: blhc reads the
# parallel level there to pair each "Building CXX object" line with its
# command among the interleaved lines of parallel jobs.
log=$work/build.log
export DEB_BUILD_OPTIONS="parallel=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
echo "DEB_BUILD_OPTIONS=$DEB_BUILD_OPTIONS" > "$log"
if ! (cd "$tree" && dpkg-buildpackage -us -uc "${build_options[@]}") >> "$log" 2>&1; then
    "$(dirname "$0")/show_build_failure.sh" "$log"
    echo "dpkg-buildpackage failed" >&2
    exit 1
fi
status=0
package=$work/zadania_${version}-1_$host_arch.deb
lintian_report=$(lintian --pedantic --display-info --display-experimental "$package" 2>&1 || true)
tags=$(grep -E '^[EWIPXCO]: ' <<< "$lintian_report" || true)
[ -z "$tags" ] || { echo "lintian:"; echo "$tags"; status=1; }
blhc_report=$(blhc --all "$log" 2>&1) || true
[ -z "$blhc_report" ] || { echo "blhc:"; echo "$blhc_report"; status=1; }
# The upstream changelog is CHANGELOG.md, the Debian one the package's own.
changelog=$(dpkg-deb --fsys-tarfile "$package" | tar -xOf - ./usr/share/doc/zadania/changelog.gz | gzip -dc)
[ "$changelog" = "$(cat "$tree/CHANGELOG.md")" ] ||
    { echo "the package's upstream changelog is not CHANGELOG.md" >&2; status=1; }
answer=$(dpkg-deb --fsys-tarfile "$package" | tar -xOf - ./usr/bin/zadania > "$work/zadania" &&
         chmod +x "$work/zadania" && setsid "${run_on_host[@]}" "$work/zadania" <<< '11')
[ "$answer" = $'Podaj numer zadania: \nKoszt przejazdu to 8.58zl' ] ||
    { echo "the package's program answered: $answer" >&2; status=1; }
[ $status -eq 0 ] && echo "$(basename "$package"): built by dpkg-buildpackage; lintian and blhc silent"
exit $status
