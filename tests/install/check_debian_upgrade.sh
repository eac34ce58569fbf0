#!/usr/bin/env bash
# The Debian package of the next version installed over this one, as apt
# upgrades it, in a root of the test's own (dpkg --root, its own database):
# every file is the new version's (the program asks with the new prompt,
# the manual page names the new version), the package lists the same files
# and nothing of the old is left; removed, nothing of either is left.
# Arguments: the build directory of this version's package, the source
# directory, a folder to work in. Needs root (skipped, 77, otherwise).
set -euo pipefail
# shellcheck source=tests/install/task_8.sh
. "$(dirname "$0")/task_8.sh"
build=$1
source_dir=$2
work=$3
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: dpkg installs into a root of its own as root only (runs as $(id -un))"
    exit 77
fi
rm -rf "$work"
mkdir -p "$work/this" "$work/root/var/lib/dpkg/info" "$work/root/var/lib/dpkg/updates"
touch "$work/root/var/lib/dpkg/status" "$work/root/var/lib/dpkg/available"
(cd "$build" && umask 022 && cpack -G DEB -B "$work/this" >/dev/null)
next=$("$source_dir/tests/support/make_next_version.sh" "$source_dir" "$work/next" debian)
status=0
fail() {
    echo "$*" >&2
    status=1
}
dpkg_here() {
    # The C library is the machine's, not in this root's database.
    dpkg --root="$work/root" --force-depends --force-script-chrootless "$@" 2>>"$work/dpkg.log"
}
installed() {
    find "$work/root" -path "$work/root/var" -prune -o ! -type d -print | sed "s|^$work/root||" | sort
}
dpkg_here -i "$work"/this/zadania_*.deb >/dev/null
before=$(installed)
dpkg_here -i "$work"/next/build/zadania_"$next"_*.deb >/dev/null
after=$(installed)
[ "$(dpkg-query --admindir="$work/root/var/lib/dpkg" -W -f='${Version}' zadania)" = "$next" ] ||
    fail "the installed version is not $next"
listed=$(dpkg-query --admindir="$work/root/var/lib/dpkg" -L zadania | while read -r path; do
    [ -d "$work/root$path" ] || echo "$path"
done | sort)
[ "$after" = "$listed" ] || fail "installed, but not the package's:"$'\n'"$(comm -23 <(echo "$after") <(echo "$listed"))"
[ "$after" = "$before" ] || fail "the two versions install other files:"$'\n'"$(diff <(echo "$before") <(echo "$after"))"
answer=$(setsid "$work/root/usr/bin/zadania" <<< "$task_8_typed")
[ "$answer" = "${task_8_written/Podaj numer zadania: /Podaj numer zadania ($next): }" ] ||
    fail "after the upgrade the program answers: $answer"
gzip -dc "$work/root/usr/share/man/man1/zadania.1.gz" | head -n 1 | grep -q "\"zadania $next\"" ||
    fail "after the upgrade the manual page is not $next's"
dpkg_here --purge zadania >/dev/null
left=$(installed)
[ -z "$left" ] || fail "removed, it leaves:"$'\n'"$left"
[ $status -eq 0 ] && echo "$next over this version: every file replaced, the same files, nothing left; removed cleanly"
exit $status
