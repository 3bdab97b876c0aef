#!/usr/bin/env bash
# The manual page of zembra-cli against the program itself: it has the
# sections a reader looks for, tells every command, option and anatomy key
# that --help and the JSON objects have, names the program's version, its
# examples give the output it shows, and groff and man find nothing to warn
# about.
#
#   man_page_test.sh PAGE CLI
set -u
page=$1
cli=$2
# The examples call the program by its name.
PATH="$(cd "$(dirname "$cli")" && pwd):$PATH"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The page's text with the escapes of its source undone where words are
# looked for.
text=$(sed -e 's/\\-/-/g' -e "s/\\\\\\[aq\\]/'/g" -e 's/\\\[rs\]/\\/g' "$page")

for section in NAME SYNOPSIS DESCRIPTION COMMANDS OPTIONS '"BATCH MODE"' JSON '"EXIT STATUS"' \
  EXAMPLES '"SEE ALSO"' AUTHORS COPYRIGHT; do
  grep -qx "\.SH $section" <<<"$text" || fail "no section $section"
done

version=$("$cli" --version | head -n 1)
grep -qF "\"$version\"" <<<"$text" || fail "the title line does not name '$version'"

for option in $("$cli" --help | grep -oE '^ +--?[A-Za-z][-A-Za-z0-9]*'); do
  grep -qF -- "$option" <<<"$text" || fail "the page does not tell $option"
done
for command in decimal hex memory; do
  grep -qx "\.B $command" <<<"$text" || fail "the page does not tell the command $command"
done
for key in $("$cli" --json hex 3F800000 | grep -oE '"[a-z_]+":' | tr -d '":'); do
  grep -qE "^\.BR? (.*[ \"])?$key([ ,\"]|$)" <<<"$text" || fail "the page does not tell the key $key"
done
for status in 0 1 2; do
  grep -qx "\.B $status" <<<"$text" || fail "the page does not tell exit status $status"
done

# Each example: the command after "$ " and the lines it prints.
examples=0
while IFS= read -r -d '' block; do
  command=$(head -n 1 <<<"$block")
  command=${command#\$ }
  expected=$(tail -n +2 <<<"$block")
  for program in $(grep -oE '\| *[a-z][-a-z0-9]*' <<<"$command" | tr -d '| '); do
    if ! command -v "$program" >/dev/null; then
      echo "note: example not run, $program is not installed: $command"
      continue 2
    fi
  done
  # (A page shows no blanks at the end of a line: the empty fields of a
  # failed batch line are not compared.)
  got=$(bash -c "$command" 2>&1 | sed 's/[[:blank:]]*$//')
  [ "$got" = "$expected" ] || fail "example '$command' gives:
$got
and the page shows:
$expected"
  examples=$((examples + 1))
done < <(awk '/^\.EX$/ { inside = 1; block = ""; next }
              /^\.EE$/ { inside = 0; printf "%s%c", block, 0; next }
              inside { block = block (block == "" ? "" : "\n") $0 }' <<<"$text")
[ "$examples" -ge 3 ] || fail "only $examples examples were run"

warnings=$(groff -ww -z -man "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns: $warnings"
warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man warns: $warnings"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "passed"
