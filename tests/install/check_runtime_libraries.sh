#!/usr/bin/env bash
# The program needs only the C library at run time: its dynamic section
# names libc.so.6 and libm.so.6 and nothing else (no libstdc++, no
# libgcc_s), in this build and in builds with a distribution's flags:
# Debian's (dpkg-buildflags, when present) and Fedora's, which add
# -fexceptions, LTO and the C++ library's assertions.
# Arguments: the source directory, the program of this build.
set -euo pipefail
source_dir=$1
program=$2
status=0
check() {
    local what=$1 built=$2
    local needed
    needed=$(readelf -d "$built" | sed -n 's/.*(NEEDED).*Shared library: \[\(.*\)\]/\1/p' | sort | tr '\n' ' ')
    if [ "$needed" != "libc.so.6 libm.so.6 " ]; then
        echo "$what: the program needs $needed" >&2
        status=1
    fi
}
check "this build" "$program"

fedora_cxxflags='-O2 -flto=auto -ffat-lto-objects -fexceptions -g -grecord-gcc-switches -pipe -Wall -Werror=format-security -Wp,-D_FORTIFY_SOURCE=2 -Wp,-D_GLIBCXX_ASSERTIONS -fstack-protector-strong -m64 -mtune=generic -fasynchronous-unwind-tables -fstack-clash-protection -fcf-protection'
fedora_ldflags='-Wl,-z,relro -Wl,--as-needed -Wl,-z,now -flto=auto'
builds=("fedora|$fedora_cxxflags|$fedora_ldflags")
if command -v dpkg-buildflags >/dev/null; then
    builds+=("debian|$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)|$(dpkg-buildflags --get LDFLAGS)")
fi
for build in "${builds[@]}"; do
    IFS='|' read -r name cxxflags ldflags <<< "$build"
    dir=$(mktemp -d)
    if ! output=$(CXXFLAGS=$cxxflags LDFLAGS=$ldflags cmake -S "$source_dir" -B "$dir" \
                      -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF 2>&1 &&
                  cmake --build "$dir" --target zadania ${CMAKE_BUILD_PARALLEL_LEVEL:+--parallel "$CMAKE_BUILD_PARALLEL_LEVEL"} 2>&1); then
        echo "$output" >&2
        echo "the build with $name's flags failed" >&2
        status=1
    else
        check "with $name's flags" "$dir/zadania"
    fi
    rm -rf "$dir"
done
[ $status -eq 0 ] && echo "the program needs libc.so.6 and libm.so.6 alone, with Debian's and Fedora's flags too"
exit $status
