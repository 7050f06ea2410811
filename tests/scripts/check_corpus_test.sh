#!/usr/bin/env bash
# -check over real interchanges: standard output and the exit status are as
# without -check (-au, -au -g, -X -au -g, and -ua of the -au output), every
# finding (those of the fields' facts included) has the form of a finding,
# and two runs find the same.
# Usage: check_corpus_test.sh MORVAD CORPUS_DIR; skipped (77) without the corpus.
set -u
morvad=$1
corpus=$2
[ -d "$corpus" ] || { echo "no corpus at $corpus: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
files=0
say() { echo "$*"; fail=1; }
for f in "$corpus"/*.edi; do
  [ -f "$f" ] || continue
  files=$((files + 1))
  for args in "-au" "-au -g" "-X -au -g"; do
    # shellcheck disable=SC2086
    "$morvad" -q $args "$f" - >"$work/plain" 2>/dev/null; s1=$?
    # shellcheck disable=SC2086
    "$morvad" -q $args -check "$f" - >"$work/checked" 2>"$work/findings"; s2=$?
    # shellcheck disable=SC2086
    "$morvad" -q $args -check "$f" - >/dev/null 2>"$work/again"
    cmp -s "$work/plain" "$work/checked" || say "$args -check changes the output of $f"
    [ "$s1" = "$s2" ] || say "$args -check changes the status of $f ($s1, $s2)"
    cmp -s "$work/findings" "$work/again" || say "$args -check finds differently in two runs of $f"
    if grep -a "(error [0-9]*)$" "$work/findings" |
        grep -av "^Warning: segment '[A-Za-z][A-Za-z][A-Za-z]' at line [0-9][0-9]*: .* (error [0-9][0-9])$" >/dev/null; then
      say "$args -check writes a finding of another form for $f"
    fi
  done
  "$morvad" -q -au "$f" "$work/u.txt" 2>/dev/null
  "$morvad" -q -ua "$work/u.txt" - >"$work/plain" 2>/dev/null
  "$morvad" -q -ua -check "$work/u.txt" - >"$work/checked" 2>"$work/findings"
  "$morvad" -q -ua -check "$work/u.txt" - >/dev/null 2>"$work/again"
  cmp -s "$work/plain" "$work/checked" || say "-ua -check changes the output of -ua for $f"
  cmp -s "$work/findings" "$work/again" || say "-ua -check finds differently in two runs of $f"
  if grep -a "(error [0-9]*)$" "$work/findings" |
      grep -av "^Warning: segment '[A-Za-z][A-Za-z][A-Za-z]' at line [0-9][0-9]*: .* (error [0-9][0-9])$" >/dev/null; then
    say "-ua -check writes a finding of another form for $f"
  fi
done
[ "$files" -gt 0 ] || { echo "no interchanges in $corpus: skipped"; exit 77; }
echo "$files files"
exit $fail
