#!/usr/bin/env bash
# The manual page renders without a warning in the C and the UTF-8 locale,
# and uses no glyph beyond ASCII: what a UTF-8 terminal shows is then what a
# plain ASCII one shows, with no sign turned into another letter.
set -euo pipefail
page=$1
status=0
for locale in C C.UTF-8; do
    warnings=$(LC_ALL=$locale groff -man -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || { echo "$locale: $warnings" >&2; status=1; }
done
rendered=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -P-cbou "$page")
beyond_ascii=$(LC_ALL=C grep -n '[^ -~	]' <<< "$rendered" || true)
[ -z "$beyond_ascii" ] || { echo "glyphs beyond ASCII:" >&2; echo "$beyond_ascii" >&2; status=1; }
# A quoted text that ends in a full stop is not the end of a sentence.
grep -q 'min\. are kept' <<< "$rendered" || { echo "a stretched space after min." >&2; status=1; }
[ $status -eq 0 ] && echo "$(basename "$page"): no warning, ASCII only"
exit $status
