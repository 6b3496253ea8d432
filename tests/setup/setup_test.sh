#!/usr/bin/env bash
# scripts/setup run against stand-ins for dpkg-query, dpkg, apt-get and sudo, on a PATH that holds
# only the commands it may use, so nothing is installed and the machine's own packages do not
# matter. The set-up commands of `make test` and `make demo` are taken from the Makefile itself.
# Then the programs the tests of BUILD_DIR run (its CTest list of test commands, and the
# interpreter line of each script they call) are checked against the set-up's table of programs.
# Usage: tests/setup/setup_test.sh SOURCE_DIR CTEST BUILD_DIR
set -uo pipefail
usage="usage: setup_test.sh SOURCE_DIR CTEST BUILD_DIR"
source_dir=$(cd "${1:?$usage}" && pwd)
ctest=${2:?$usage}
build_dir=$(cd "${3:?$usage}" && pwd)
work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A copy of the script, so that an unprivileged user can read it wherever the tree lies.
cp "$source_dir/scripts/setup" "$work/setup"
chmod 755 "$work/setup"

# bin/: the commands the set-up may use, the real ones linked in, the package tools faked. Each
# fake logs its call to $work/log. MISSING decides what dpkg-query reports: "all", or a list of
# names (everything else is installed). IDU is what `id -u` answers.
make_bin() { # bin-folder with-sudo
  local bin=$1
  mkdir -p "$bin"
  for tool in bash env grep cat tr sed; do
    ln -sf "$(type -P "$tool")" "$bin/$tool"
  done
  cat >"$bin/dpkg-query" <<'EOF'
#!/bin/bash
package=${!#}
if [ "$MISSING" = all ] || [[ " $MISSING " == *" $package "* ]]; then exit 1; fi
printf 'install ok installed'
EOF
  cat >"$bin/dpkg" <<'EOF'
#!/bin/bash
echo "dpkg $*" >>"$LOG"
if [ "$1" = --print-foreign-architectures ]; then printf '%s' "${FOREIGN:-}"; fi
EOF
  cat >"$bin/apt-get" <<'EOF'
#!/bin/bash
echo "apt-get $*" >>"$LOG"
EOF
  cat >"$bin/id" <<'EOF'
#!/bin/bash
if [ "$1" = -u ] && [ -n "${IDU:-}" ]; then echo "$IDU"; else exec /usr/bin/id "$@"; fi
EOF
  if [ "$2" = with-sudo ]; then
    cat >"$bin/sudo" <<'EOF'
#!/bin/bash
echo "sudo $*" >>"$LOG"
exec "$@"
EOF
  fi
  chmod 755 "$bin"/dpkg-query "$bin"/dpkg "$bin"/apt-get "$bin"/id
  if [ -e "$bin/sudo" ]; then chmod 755 "$bin/sudo"; fi
}
make_bin "$work/bin" no-sudo
make_bin "$work/bin-sudo" with-sudo

# Runs the set-up with the fakes; leaves its output in $out, its exit status in $rc and the
# fakes' calls in $work/log.
run_setup() { # bin MISSING IDU args...
  local bin=$1 missing=$2 idu=$3
  shift 3
  : >"$work/log"
  chmod 666 "$work/log"
  out=$(env -i PATH="$bin" LOG="$work/log" MISSING="$missing" IDU="$idu" FOREIGN="${FOREIGN:-}" \
        bash "$work/setup" "$@" 2>&1)
  rc=$?
}
# The packages the last run asked apt-get to install.
installed() {
  sed -n 's/.*apt-get install //p' "$work/log" | tr ' ' '\n' | grep -v -e '^-' -e '^$'
}

# 1. The set-up of `make test` and of `make demo`, every package missing, as root: what it would
#    install holds the build's tools and libraries and nothing of the Windows targets.
for target in test demo; do
  mapfile -t commands < <(make -s -n -C "$source_dir" "$target" | grep -o 'scripts/setup.*')
  [ ${#commands[@]} -gt 0 ] || fail "make $target runs no scripts/setup"
  for command in "${commands[@]}"; do
    read -r -a args <<<"${command#scripts/setup}"
    run_setup "$work/bin" all 0 "${args[@]}"
    [ "$rc" -eq 0 ] || fail "make $target: $command exited $rc: $out"
    mapfile -t packages < <(installed)
    for needed in g++ cmake libgtest-dev libbenchmark-dev libspng-dev nlohmann-json3-dev; do
      printf '%s\n' "${packages[@]}" | grep -x -- "$needed" >/dev/null ||
        fail "make $target: $needed is not installed (${packages[*]})"
    done
    # The tests' own programs come with `make test`, though the demo needs none of them.
    if [ "$target" = test ]; then
      printf '%s\n' "${packages[@]}" | grep -x python3 >/dev/null ||
        fail "make test: python3 is not installed (${packages[*]})"
    fi
    for p in "${packages[@]}"; do
      case "$p" in
        *wine*|*mingw*|*clang*|*xvfb*|*valgrind*|*:i386) fail "make $target installs $p" ;;
      esac
    done
    grep -q -- '--add-architecture' "$work/log" && fail "make $target adds an architecture"
    [ "$(grep -c 'apt-get update' "$work/log")" -eq 1 ] ||
      fail "make $target: apt-get update is not run exactly once"
  done
done

# 2. Each target's list holds what it needs and, for the Linux targets, nothing of the others.
list_has() { # target pattern...
  local target=$1 list
  shift
  list=$(bash "$work/setup" --list "$target") || { fail "--list $target exited non-zero"; return; }
  for pattern in "$@"; do
    grep -qx -- "$pattern" <<<"$list" || fail "--list $target lacks $pattern"
  done
}
list_has windows 'g++-mingw-w64-i686' 'binutils-mingw-w64-i686' 'libstb-dev'
list_has wine 'g++-mingw-w64-i686' 'wine' 'wine32:i386' 'xvfb'
list_has asan-clang clang 'libclang-rt-.*-dev'
list_has fuzz clang
list_has bench valgrind time
list_has contact-sheet imagemagick 'fonts-dejavu-.*' jq
# CI's fresh-machine run makes its chroot with debootstrap.
list_has ci debootstrap
for target in windows wine asan-clang fuzz bench contact-sheet build test; do
  while read -r p; do
    list_has ci "$p"
  done < <(bash "$work/setup" --list "$target")
done
if bash "$work/setup" --list windows | grep -e wine -e ':i386' >/dev/null; then
  fail "--list windows asks for Wine or the i386 architecture"
fi
bash "$work/setup" --list no-such-target >/dev/null 2>&1 && fail "an unknown target is accepted"

# 3. Wine, every package missing, through sudo: it says it adds the i386 architecture, adds it
#    before the one update of the package lists, and shows apt's progress.
run_setup "$work/bin-sudo" all 1000 wine
[ "$rc" -eq 0 ] || fail "wine set-up exited $rc: $out"
grep -q 'i386 architecture' <<<"$out" || fail "wine set-up does not say it adds i386: $out"
added=$(grep -n 'sudo dpkg --add-architecture i386' "$work/log" | cut -d: -f1)
mapfile -t updates < <(grep -n 'sudo apt-get update' "$work/log" | cut -d: -f1)
if [ -z "$added" ] || [ ${#updates[@]} -ne 1 ] || [ "$added" -gt "${updates[0]}" ]; then
  fail "the architecture is not added before the one update: $(cat "$work/log")"
fi
installed | grep -x 'wine32:i386' >/dev/null || fail "wine32:i386 is not installed"
grep 'apt-get' "$work/setup" | grep -e '-qq' -e '/dev/null' >/dev/null && fail "set-up hides apt's progress"
# With i386 present already, nothing is added.
FOREIGN=i386 run_setup "$work/bin" all 0 wine
grep -q -- '--add-architecture' "$work/log" && fail "i386 added again"

# CI on a fresh machine: one set-up installs every target's packages after one update, the
# architecture added before it.
run_setup "$work/bin" all 0 ci
[ "$rc" -eq 0 ] || fail "ci set-up exited $rc: $out"
mapfile -t updates < <(grep -n '^apt-get update' "$work/log" | cut -d: -f1)
added=$(grep -n '^dpkg --add-architecture i386' "$work/log" | cut -d: -f1)
if [ -z "$added" ] || [ ${#updates[@]} -ne 1 ] || [ "$added" -gt "${updates[0]}" ]; then
  fail "ci: not one update after the architecture: $(cat "$work/log")"
fi
[ "$(grep -c 'apt-get install' "$work/log")" -eq 1 ] || fail "ci: not one install"
for target in windows wine asan-clang fuzz bench contact-sheet build test; do
  while read -r p; do
    installed | grep -xF -- "$p" >/dev/null || fail "ci does not install $p, which $target needs"
  done < <(bash "$work/setup" --list "$target")
done

# 4. Nothing missing: only dpkg is asked.
run_setup "$work/bin" "" 1000 ci
[ "$rc" -eq 0 ] && [ ! -s "$work/log" ] || fail "with everything installed: rc $rc, $(cat "$work/log")"

# 5. An unprivileged user without sudo, one package missing: one message naming the package and
#    the command that installs it, exit 1, and apt-get never run.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null 2>&1 && id nobody >/dev/null 2>&1; then
  how="as the user nobody (setpriv)"
  : >"$work/log"
  chmod 666 "$work/log"
  out=$(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
        env -i PATH="$work/bin" LOG="$work/log" MISSING=libgif-dev bash "$work/setup" test 2>&1)
  rc=$?
else
  how="as a user with \`id -u\` answering 1000 and no sudo on PATH"
  run_setup "$work/bin" libgif-dev 1000 test
fi
echo "unprivileged case run $how"
[ "$rc" -eq 1 ] || fail "unprivileged: exit $rc, not 1: $out"
grep -q 'libgif-dev' <<<"$out" || fail "unprivileged: the package is not named: $out"
grep -qx '  apt-get update && apt-get install -y --no-install-recommends libgif-dev' <<<"$out" ||
  fail "unprivileged: no command that installs it: $out"
grep -q -e 'line [0-9]' -e 'command not found' <<<"$out" && fail "unprivileged: a shell error: $out"
[ -s "$work/log" ] && fail "unprivileged: a package tool was run: $(cat "$work/log")"
# The command for Wine's packages adds the architecture first.
run_setup "$work/bin" 'wine32:i386' 1000 wine
grep -qx '  dpkg --add-architecture i386 && apt-get update && apt-get install -y --no-install-recommends wine32:i386' <<<"$out" ||
  fail "unprivileged wine: $out"

# 6. The programs the tests run. Each is a test's command, unless it is a program this build made,
#    or the interpreter of a script: the command itself or an argument of it (with
#    "#!/usr/bin/env NAME", both env and NAME). Each must be in the set-up's table, with a package
#    that the test set installs or that a fresh minbase Debian with build-essential, cmake, make
#    and git has (those four and the Essential packages).

# The interpreters a script's "#!" line names, one a line.
interpreters_of() { # script
  local line words word
  IFS= read -r line <"$1" || true
  read -r -a words <<<"${line#\#!}"
  [ ${#words[@]} -gt 0 ] || return 0
  basename -- "${words[0]}"
  if [ "$(basename -- "${words[0]}")" = env ]; then
    for word in "${words[@]:1}"; do
      case "$word" in -* | *=*) continue ;; esac
      basename -- "$word"
      break
    done
  fi
}
is_script() { # path
  [ -f "$1" ] && [ "$(head -c 2 -- "$1" 2>/dev/null)" = '#!' ]
}
# "PROGRAM<TAB>TEST" for each program the tests of a CTest JSON list run; a command in the source
# or build tree that is neither a script nor a program of the build comes as "?PATH".
programs_of_tests() { # json source build
  local json=$1 source=$2 build=$3 kind word test=""
  jq -r '.tests[] | "T\t" + .name, "P\t" + .command[0], (.command[1:][] | "A\t" + .)' "$json" |
    while IFS=$'\t' read -r kind word; do
      case "$kind" in
        T) test=$word ;;
        P)
          if is_script "$word"; then
            interpreters_of "$word" | sed "s/\$/\t$test/"
          elif [[ "$word" == "$build"/* ]] && [ -x "$word" ]; then
            : # a program of the build
          elif [[ "$word" == "$build"/* || "$word" == "$source"/* ]]; then
            printf '?%s\t%s\n' "$word" "$test"
          else
            printf '%s\t%s\n' "$(basename -- "$word")" "$test"
          fi
          ;;
        A) if is_script "$word"; then interpreters_of "$word" | sed "s/\$/\t$test/"; fi ;;
      esac
    done
}
# One line per program that the table of SETUP lacks or whose package neither the test set nor
# the base has.
check_programs() { # json source build setup
  local json=$1 source=$2 build=$3 setup=$4 program test package table test_set essential
  table=$(bash "$setup" --programs) || { echo "$setup --programs exited non-zero"; return; }
  test_set=$(bash "$setup" --list test) || { echo "$setup --list test exited non-zero"; return; }
  programs_of_tests "$json" "$source" "$build" | sort -u -t $'\t' -k1,1 |
    while IFS=$'\t' read -r program test; do
      if [[ "$program" == \?* ]]; then
        echo "test $test runs ${program#\?}, which is neither a program of the build nor a script"
        continue
      fi
      package=$(awk -v p="$program" '$1 == p { print $2; exit }' <<<"$table")
      if [ -z "$package" ]; then
        echo "test $test runs $program, which scripts/setup's table of programs lacks"
        continue
      fi
      grep -qxF -- "$package" <<<"$test_set" && continue
      case " build-essential cmake make git " in *" $package "*) continue ;; esac
      essential=$(dpkg-query -W -f='${Essential}' "$package" 2>/dev/null || true)
      [ "$essential" = yes ] && continue
      echo "test $test runs $program, whose package $package is neither in the test set" \
           "nor in the base"
    done
}

if ! "$ctest" --test-dir "$build_dir" -N --show-only=json-v1 >"$work/tests.json" \
     2>"$work/ctest.err"; then
  fail "ctest could not list the tests of $build_dir: $(cat "$work/ctest.err")"
else
  mapfile -t derived < <(programs_of_tests "$work/tests.json" "$source_dir" "$build_dir" |
                         cut -f1 | sort -u)
  echo "the tests of $build_dir run: ${derived[*]}"
  # The list was read at all: this tree's tests run bash and Python scripts and CMake.
  for expected in bash python3 cmake; do
    printf '%s\n' "${derived[@]}" | grep -x -- "$expected" >/dev/null ||
      fail "the programs derived from $build_dir's tests lack $expected: ${derived[*]}"
  done
  problems=$(check_programs "$work/tests.json" "$source_dir" "$build_dir" "$work/setup")
  [ -z "$problems" ] || fail "the set-up does not cover the tests' programs:"$'\n'"$problems"
fi

# The same check on a small list names what is wrong in it: a test that runs a program the table
# lacks (xmllint), a script whose interpreter it lacks (perl), and a command in the tree that is
# no script; then the real table with python3's package out of the test set, and without python3.
mkdir -p "$work/tree/scripts" "$work/tree/build"
printf '#!/usr/bin/env perl\nprint "checked";\n' >"$work/tree/scripts/check.pl"
printf '#!/bin/sh\nexit 0\n' >"$work/tree/scripts/run.sh"
printf 'not a script\n' >"$work/tree/scripts/notes.txt"
chmod 755 "$work/tree/scripts/check.pl" "$work/tree/scripts/run.sh"
cat >"$work/fixture.json" <<FIXTURE
{"kind": "ctestInfo", "version": {"major": 1, "minor": 0}, "tests": [
  {"name": "xml_valid", "command": ["/usr/bin/xmllint", "--noout", "page.html"]},
  {"name": "perl_check", "command": ["$work/tree/scripts/check.pl", "--root", "$work/tree"]},
  {"name": "sh_run", "command": ["/usr/bin/bash", "$work/tree/scripts/run.sh"]},
  {"name": "py", "command": ["/usr/bin/python3", "-c", "pass"]},
  {"name": "stray", "command": ["$work/tree/scripts/notes.txt"]}
]}
FIXTURE
problems=$(check_programs "$work/fixture.json" "$work/tree" "$work/tree/build" "$work/setup")
expected_problems=(
  "test xml_valid runs xmllint, which scripts/setup's table of programs lacks"
  "test perl_check runs perl, which scripts/setup's table of programs lacks"
  "test stray runs $work/tree/scripts/notes.txt, which is neither a program of the build nor a script"
)
for expected in "${expected_problems[@]}"; do
  grep -qxF -- "$expected" <<<"$problems" || fail "the small list's problems lack \"$expected\": $problems"
done
# bash, sh, env and python3 are in the table: nothing else is named.
[ "$(grep -c . <<<"$problems")" -eq ${#expected_problems[@]} ] ||
  fail "the small list gives other problems: $problems"
sed 's/^test_set=(python3)$/test_set=()/' "$work/setup" >"$work/setup-without-python3"
cmp -s "$work/setup" "$work/setup-without-python3" && fail "the test set's line was not found"
problems=$(check_programs "$work/fixture.json" "$work/tree" "$work/tree/build" \
           "$work/setup-without-python3")
grep -qxF "test py runs python3, whose package python3 is neither in the test set nor in the base" \
  <<<"$problems" || fail "python3 taken out of the test set is not named: $problems"
sed '/^  python3:python3$/d' "$work/setup" >"$work/setup-without-entry"
cmp -s "$work/setup" "$work/setup-without-entry" && fail "python3's entry was not found"
problems=$(check_programs "$work/fixture.json" "$work/tree" "$work/tree/build" \
           "$work/setup-without-entry")
grep -qxF "test py runs python3, which scripts/setup's table of programs lacks" <<<"$problems" ||
  fail "python3 taken out of the table is not named: $problems"

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "setup: all checks passed"
