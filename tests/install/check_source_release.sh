#!/usr/bin/env bash
# The source release as a packager takes it: in a clone of the last commit,
# the source_release target makes exactly one zadania-VERSION.tar.gz,
# holding every tracked file and the build's RPM recipe as zadania.spec at
# its top, and nothing else, under zadania-VERSION/, owned
# by root, with the commit's time; made again in another clone, a second
# later, under another time zone and umask, it is the same file; a change
# not committed is refused. (The distribution build builds its package, and
# runs the suite, from this file.) Arguments: the source directory, the version.
set -euo pipefail
source_dir=$1
version=$2
if [ "$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null)" != "$(cd "$source_dir" && pwd -P)" ]; then
    echo "skipped: $source_dir is no git checkout (an unpacked source release?): there is no commit to make a release of"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
    echo "$*" >&2
    status=1
}

release_in() {  # clone, configure, make the release; prints the build folder
    local clone=$1
    git clone -q "$source_dir" "$clone"
    cmake -S "$clone" -B "$clone/build" -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$clone/build" --target source_release >/dev/null
    echo "$clone/build"
}
name=zadania-$version
first=$( (umask 022 && TZ=UTC release_in "$work/one") )
sleep 1
second=$( (umask 077 && TZ=Pacific/Chatham release_in "$work/two/at/another/depth") )

archives=$(cd "$first" && find . -maxdepth 1 -name '*.tar*' | sort)
[ "$archives" = "./$name.tar.gz" ] || fail "the build made '$archives', not one $name.tar.gz"
archive=$first/$name.tar.gz
cmp -s "$archive" "$second/$name.tar.gz" || fail "two clones made different releases"

listed=$(tar -tzf "$archive" | grep -v '/$' | sort)
tracked=$( (git -C "$work/one" ls-files && echo zadania.spec) | sed "s|^|$name/|" | sort)
[ "$listed" = "$tracked" ] || fail "the release does not hold exactly the tracked files and zadania.spec:"$'\n'"$(diff <(echo "$tracked") <(echo "$listed") | head -n 20)"
tar -xzOf "$archive" "$name/zadania.spec" | cmp -s - "$first/packaging/zadania.spec" ||
    fail "the release's zadania.spec is not the build's packaging/zadania.spec"
commit_time=$(git -C "$work/one" log -1 --format=%ct)
others=$(tar --numeric-owner --full-time -tvzf "$archive" | awk -v time="$(date -u -d @"$commit_time" '+%F %T')" \
    '$2 != "0/0" || ($4 " " $5) != time || ($1 !~ /^-rw-r--r--$/ && $1 !~ /^-rwxr-xr-x$/ && $1 !~ /^drwxr-xr-x$/)')
[ -z "$others" ] || fail "members not owned by root, not of the commit's time or of other modes:"$'\n'"$(head -n 5 <<< "$others")"
gzip_header=$(od -An -tx1 -j3 -N5 "$archive" | tr -d ' \n')
[ "$gzip_header" = 0000000000 ] || fail "the gzip header holds a name or a time: $gzip_header"

# A change not committed: the release is refused, and no file is left.
echo "# changed" >> "$work/one/README.md"
rm "$archive"
if refusal=$(cmake --build "$first" --target source_release 2>&1); then
    fail "a release was made with a change not committed"
elif ! grep -q "commit them first" <<< "$refusal"; then
    fail "the refusal does not say why: $refusal"
fi
[ ! -e "$archive" ] || fail "the refused release left $archive"

[ $status -eq 0 ] && echo "$name.tar.gz: the $(wc -l <<< "$listed") tracked files, the same made twice, a change not committed refused"
exit $status
