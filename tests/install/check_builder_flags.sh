#!/usr/bin/env bash
# A builder's own flags, as a distribution passes them, on a build with
# warnings as errors: they come after the project's on every command line,
# so that they win (-Wno-error lifts -Werror), the builder's
# _FORTIFY_SOURCE is never redefined, and the program is a hardened PIE.
# Then the flags of other configurations: _FORTIFY_SOURCE only where the
# build optimises, the path map only where the project's releases ask.
# Arguments: the source directory.
set -euo pipefail
source_dir=$1
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
status=0
fail() {
    echo "$*" >&2
    status=1
}
CPPFLAGS=-D_FORTIFY_SOURCE=3 CXXFLAGS='-O2 -Wno-error' LDFLAGS=-Wl,-O1 \
    cmake -S "$source_dir" -B "$build" -DZADANIA_WERROR=ON -DBUILD_TESTING=OFF >/dev/null
output=$(cmake --build "$build" --target zadania ${CMAKE_BUILD_PARALLEL_LEVEL:+--parallel "$CMAKE_BUILD_PARALLEL_LEVEL"} 2>&1) ||
    { echo "$output" >&2; exit 1; }
! grep -q 'redefined' <<< "$output" || fail "a macro was redefined: $output"
# The command line that compiles key_linux.cpp in a configured build.
compile_command() {
    python3 -c 'import json, sys
print(next(c["command"] for c in json.load(open(sys.argv[1])) if c["file"].endswith("key_linux.cpp")))' \
        "$1/compile_commands.json"
}
compile=$(compile_command "$build")
read -ra words <<< "$compile"
position() {
    local i
    for i in "${!words[@]}"; do
        [ "${words[$i]}" != "$1" ] || { echo "$i"; return; }
    done
    echo -1
}
[ "$(position -Werror)" -ge 0 ] || fail "no -Werror with ZADANIA_WERROR: $compile"
[ "$(position -Wno-error)" -gt "$(position -Werror)" ] || fail "-Wno-error does not come after -Werror: $compile"
[ "$(position -D_FORTIFY_SOURCE=3)" -ge 0 ] || fail "the builder's -D_FORTIFY_SOURCE=3 is missing: $compile"
[ "$(position -D_FORTIFY_SOURCE=2)" -lt 0 ] || fail "the project redefines _FORTIFY_SOURCE: $compile"
[ "$(position -Wconversion)" -lt "$(position -O2)" ] || fail "the builder's flags come before the project's: $compile"
header=$(readelf -h -d "$build/zadania")
grep -q 'Type:.*DYN' <<< "$header" || fail "the program is not position-independent"
grep -q 'BIND_NOW' <<< "$header" || fail "the program is not linked with -z now"
grep -q 'NEEDED.*libc\.so' <<< "$header" || fail "the program does not link the C library dynamically"

# Configured only: the environment's flags, the cache's settings, and
# whether _FORTIFY_SOURCE=2 and the path map must be on the command line.
cases=(
    "|-DCMAKE_BUILD_TYPE=Release|fortify|no map"
    "-O0|-DCMAKE_BUILD_TYPE=None|no fortify|no map"
    "|-DCMAKE_BUILD_TYPE=None|no fortify|no map"
    "-O2 -g|-DCMAKE_BUILD_TYPE=None|fortify|no map"
    "|-DCMAKE_BUILD_TYPE=Debug|no fortify|no map"
    "|-DZADANIA_REPRODUCIBLE_PATHS=ON|fortify|map"
)
for case in "${cases[@]}"; do
    IFS='|' read -r flags setting fortify map <<< "$case"
    configured=$(mktemp -d)
    CXXFLAGS=$flags cmake -S "$source_dir" -B "$configured" "$setting" -DBUILD_TESTING=OFF >/dev/null
    command=$(compile_command "$configured")
    rm -rf "$configured"
    has_fortify="no fortify"
    [[ $command != *-D_FORTIFY_SOURCE=2* ]] || has_fortify=fortify
    has_map="no map"
    [[ $command != *-ffile-prefix-map=* ]] || has_map=map
    [ "$has_fortify $has_map" = "$fortify $map" ] ||
        fail "CXXFLAGS='$flags' $setting: $has_fortify, $has_map instead of $fortify, $map: $command"
done
[ $status -eq 0 ] && echo "the builder's flags come last and win; a dynamic PIE with full RELRO; _FORTIFY_SOURCE only when optimising; no path map but in releases"
exit $status
