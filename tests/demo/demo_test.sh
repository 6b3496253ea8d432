#!/usr/bin/env bash
# scripts/demo on a built tree: a screen of text naming what the import made, no movie document,
# ending on the lines that name its outputs, each of which exists under the build folder.
# Usage: tests/demo/demo_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1
build_dir=$(cd "$2" && pwd)
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

out=$("$source_dir/scripts/demo" "$build_dir" 2>&1)
rc=$?
printf '%s\n' "$out"
[ "$rc" -eq 0 ] || fail "the demo exited $rc"
lines=$(printf '%s\n' "$out" | wc -l)
[ "$lines" -lt 58 ] || fail "$lines lines; with make's set-up and build lines it must stay under 60"
printf '%s\n' "$out" | grep -e '^ *[{}[]' -e '": ' >/dev/null && fail "JSON in the output"

# The members, with kind, size and depth: the sample page's 16 images and 5 behaviours.
[ "$(printf '%s\n' "$out" | grep -c ' bitmap  [0-9]*x[0-9]*  *32$')" -eq 16 ] || fail "not 16 bitmaps with size and depth"
[ "$(printf '%s\n' "$out" | grep -c ' script (score behaviour)$')" -eq 5 ] || fail "not 5 behaviours"
# The grid: seven channels by five frames, the hold behaviour in the last frame's script.
grep -qx '  frame    1  2  3  4  5' <<<"$out" || fail "no header of frames 1 to 5"
grep -qx '  ch  4    8  8  8  8  8' <<<"$out" || fail "channel 4 does not hold News (8) in every frame"
grep -qx '  script   .  .  .  . 17' <<<"$out" || fail "no hold behaviour in frame 5's script"
# Each button with its behaviour and states.
grep -q 'ch  4  nav_news.gif (8) .*LM Multi State Button .*over 9, down and ON 10, ON over 11$' <<<"$out" ||
  fail "News's states are not named"
grep -q 'ch  6  photo.jpg (14) .*LM Rollover Changes next Sprite Visibility *shows ch 7 (15)$' <<<"$out" ||
  fail "the photo's swap is not named"

# It ends on its outputs, which exist under the build folder.
tail -n 5 <<<"$out" | head -n 1 | grep -x 'Outputs' >/dev/null || fail "the last lines are not the outputs"
for path in $(tail -n 4 <<<"$out" | grep -o '/[^ ]*$'); do
  case "$path" in "$build_dir"/*) ;; *) fail "$path is not under $build_dir" ;; esac
  [ -s "$path" ] || fail "$path was not written"
done
[ "$(tail -n 4 <<<"$out" | grep -c '/')" -eq 4 ] || fail "not four outputs named"
grep -q '<img src="data:image/png;base64,' "$build_dir/demo/navbar-report.html" ||
  fail "the report has no embedded picture"

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
