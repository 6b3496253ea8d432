#!/usr/bin/env bash
# Runs the README's code blocks marked as runnable (a fence whose info string is "sh runnable"),
# in order, as a newcomer would type them at the repository's root after `make test`'s build: in a
# temporary folder that holds the repository's files and a build/ whose tools are this build's,
# so that what the commands write stays out of the tree. Fails, naming the block and its output,
# when a block exits with anything but 0, or when the README has no runnable block at all.
# Usage: tests/readme/readme_test.sh SOURCE_DIR BUILD_DIR [README]
set -uo pipefail
source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)
readme=${3:-$source_dir/README.md}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The tree as the README sees it from its root, with build/ its own.
for entry in "$source_dir"/*; do
  case "$(basename "$entry")" in build | build-*) continue ;; esac
  ln -s "$entry" "$work/$(basename "$entry")"
done
mkdir "$work/build"
ln -s "$build_dir/tools" "$work/build/tools"

# Each runnable block into a file of its own, with the line where it begins.
blocks=0
line_number=0
inside=0
while IFS= read -r line || [ -n "$line" ]; do
  line_number=$((line_number + 1))
  if [ "$inside" -eq 0 ] && [ "$line" = '```sh runnable' ]; then
    blocks=$((blocks + 1))
    inside=1
    echo "$line_number" >"$work/.block-$blocks.line"
    : >"$work/.block-$blocks.sh"
  elif [ "$inside" -eq 1 ] && [ "$line" = '```' ]; then
    inside=0
  elif [ "$inside" -eq 1 ]; then
    printf '%s\n' "$line" >>"$work/.block-$blocks.sh"
  fi
done <"$readme"
[ "$inside" -eq 0 ] || { echo "FAIL: $readme: a runnable block is not closed"; exit 1; }
[ "$blocks" -gt 0 ] || { echo "FAIL: $readme has no block marked \`\`\`sh runnable"; exit 1; }

failures=0
for ((i = 1; i <= blocks; i++)); do
  at=$(cat "$work/.block-$i.line")
  # A block that waits for input or loops is a failure too, not a hung test.
  (cd "$work" && timeout 120 bash -euo pipefail "$work/.block-$i.sh" </dev/null >"$work/.block-$i.out" 2>&1)
  rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "FAIL: $readme line $at: the block exited $rc:"
    sed 's/^/  | /' "$work/.block-$i.sh"
    echo "  its output:"
    tail -n 20 "$work/.block-$i.out" | sed 's/^/  > /'
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "$blocks runnable blocks of $readme ran from its root and succeeded"
