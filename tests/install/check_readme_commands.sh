#!/usr/bin/env bash
# The README's two commands, taken from the README itself, on a copy of the
# source where GoogleTest is not found: the run command builds and starts
# the program alone, and the test command fails with a message that names
# GoogleTest instead of passing with no test run.
# Arguments: the source directory.
set -euo pipefail
source_dir=$1
readme=$source_dir/README.md
# Each command starts by installing its Debian packages; that step is checked
# by itself (its lists name what the rest needs), the rest runs here.
installer='packaging/install-debian-packages.sh'
run_line=$(sed -n "s|^ *\($installer run && cmake -S \. -B build .*build/zadania\)\$|\1|p" "$readme" | head -n 1)
test_line=$(grep -A6 '^Build and pass the whole test suite' "$readme" | sed -n "s|^    \($installer test && cmake .*\)\$|\1|p")
[ -n "$run_line" ] && [ -n "$test_line" ] || { echo "the README's commands were not found" >&2; exit 1; }
run_command=${run_line#"$installer run && "}
test_command=${test_line#"$installer test && "}
for tool in cmake g++ make; do
    grep -qx "$tool" "$source_dir/packaging/debian-packages/run.txt" ||
        { echo "the run command's package list lacks $tool" >&2; exit 1; }
done
grep -qx libgtest-dev "$source_dir/packaging/debian-packages/test.txt" ||
    { echo "the test command's package list lacks GoogleTest" >&2; exit 1; }

copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
"$(dirname "$0")/copy_sources.sh" "$source_dir" "$copy"
cd "$copy"
# A machine without GoogleTest: the first configuring of the build is told not to find it.
configured=$(cmake -S . -B build -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON 2>&1)
grep -q 'Tests are off: GoogleTest was not found' <<< "$configured" ||
    { echo "configuring does not say that the tests are off:" >&2; echo "$configured" >&2; exit 1; }

answer=$(setsid sh -c "$run_command" 2>&1 <<< '11')
[[ $answer == *$'Podaj numer zadania: \nKoszt przejazdu to 8.58zl' ]] ||
    { echo "the run command did not start the program: $answer" >&2; exit 1; }
for built in build/tests build/windows; do
    [ ! -e "$built" ] || { echo "the run command built $built" >&2; exit 1; }
done

if tested=$(sh -c "$test_command" 2>&1); then
    echo "the test command passed without GoogleTest:" >&2
    echo "$tested" >&2
    exit 1
fi
grep -q 'GoogleTest' <<< "$tested" ||
    { echo "the failing test command does not name GoogleTest:" >&2; echo "$tested" >&2; exit 1; }
echo "without GoogleTest: the run command starts the program, the test command fails naming GoogleTest"
