#!/usr/bin/env bash
# The bash completion of zembra-cli: a table of command lines (the words as
# bash splits them, the last one being completed) and the words offered; and
# every option that `zembra-cli --help` lists is offered after "-".
# Usage: completion_test.sh <completion file> <path to zembra-cli>
set -u
completion=$1
program=$2
. "$completion"
failures=0

# complete "WORD..." : the reply for the last word, sorted, on one line.
complete_words() {
  local -a words
  read -r -a words <<<"$1"
  [[ $1 == *" " ]] && words+=("")
  COMP_WORDS=(zembra-cli "${words[@]}")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _zembra_cli
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
}

check() {
  local line=$1 expected=$2 got
  got=$(complete_words "$line")
  if [ "$got" != "$expected" ]; then
    echo "FAIL: 'zembra-cli $line' offers '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
}

# Commands, then options and their values in both spellings; "=" stands
# alone where bash splits "--width=6" at the sign.
check ' ' 'decimal hex memory'
check 'd' 'decimal'
check 'x' ''
check '--w' '--width'
check '--width ' '16 32 64 80 bf16'
check '--width 6' '64'
check '--width = ' '16 32 64 80 bf16'
check '--width = 3' '32'
check '--width=3' '--width=32'
check '--width 64 ' 'decimal hex memory'
check '--width = 64 ' 'decimal hex memory'
check '--width=64 h' 'hex'
check '--spaces ' 'decimal hex memory'
check 'hex ' ''
check 'hex --sp' '--spaces'
check 'memory --width ' '16 32 64 80 bf16'
check '-w ' '16 32 64 80 bf16'
check '-w b' 'bf16'
check '-w 80 ' 'decimal hex memory'
check '--j' '--json'
check '--e' '--explain'
check '--st' '--strict'
check '--l' '--locale-separator'
check '--json --explain ' 'decimal hex memory'
# After "--" nothing is an option: the command comes next, then the text.
check '-- ' 'decimal hex memory'
check '-- -' ''
check '-- decimal ' ''

# Every option the program's help lists (lines of the form "  -x, --name ...")
# is offered.
offered=" $(complete_words '-') "
help=$("$program" --help) || { echo "FAIL: zembra-cli --help failed"; exit 1; }
listed=$(printf '%s\n' "$help" | grep -E '^ +-' | sed -E 's/^ +//; s/  .*//' |
  grep -oE '(^| |,)--?[A-Za-z0-9][-A-Za-z0-9]*' | tr -d ' ,')
[ -n "$listed" ] || { echo "FAIL: no options found in zembra-cli --help"; exit 1; }
for option in $listed; do
  if [[ $offered != *" $option "* ]]; then
    echo "FAIL: '$option' is in zembra-cli --help but not in the completion"
    failures=$((failures + 1))
  fi
done

[ "$failures" -eq 0 ] || exit 1
echo PASS
