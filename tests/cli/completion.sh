#!/bin/bash
# The bash completion, sourced as bash-completion sources it, asked for each position of a
# command line as bash would ask it.
set -euo pipefail
BIN=$1
SRC=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME=$WORK/config
source "$SRC/packaging/larkspur.bash-completion"
mkdir "$WORK/here"
cd "$WORK/here"
mkdir scripts
printf 'Script "Log In"\nEnd Script\nScript "Report"\nEnd Script\n' >scripts/site.lks
printf 'Show Custom Dialog [ 1 ]\n' >plain.lks
touch notes.txt

failures=0
# expect "WORDS" "EXPECTED": completes the last word of WORDS (split as bash splits them, with
# '=' a word of its own); EXPECTED is the sorted replies, one a line.
expect() {
  local line=$1 expected=$2
  # shellcheck disable=SC2206
  COMP_WORDS=($line)
  [[ $line == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_WORDS[0]=$BIN/larkspur
  _larkspur || true
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort)
  if [[ $got != "$expected" ]]; then
    printf 'completing "%s":\n  expected: %s\n  got:      %s\n' "$line" "${expected//$'\n'/ }" \
      "${got//$'\n'/ }" >&2
    failures=$((failures + 1))
  fi
}

expect "larkspur ch" "check"
expect "larkspur r" $'repl\nrun'
expect "larkspur --br" "--browser"
expect "larkspur --browser " $'chromium\nembedded'
expect "larkspur --in" "--insecure"
expect "larkspur --proxy http://127.0.0.1:3128 e" "eval"
expect "larkspur --browser = em" "embedded"
expect "larkspur --headless = " $'0\n1'
expect "larkspur --codepage ISO-8859-1" "$(iconv -l | tr ', ' '\n\n' | sed 's|//$||' | grep '^ISO-8859-1' | sort -u)"
expect "larkspur --browser chromium e" "eval"
expect "larkspur call Lksp_Get" "$("$BIN/larkspur" functions | cut -f1 | grep '^Lksp_Get' | sort)"
expect "larkspur call --kind XMpl_F" "XMpl_FormatNumber"
expect "larkspur --keep-unregistered call XMpl_" "$("$BIN/larkspur" --keep-unregistered functions | cut -f1 | grep '^XMpl_' | sort)"
expect "larkspur call -" "--kind"
expect "larkspur run -" $'--param\n--report\n--trace'
expect "larkspur run --param " ""                        # the parameter is free text
expect "larkspur run --param a --trace scripts/site.lks R" "Report"
expect "larkspur run --param = a scripts/site.lks L" "Log\\ In"
expect "larkspur run --report out.html --trace scripts/" "scripts/site.lks"
expect "larkspur run --trace --report = out.html scripts/site.lks R" "Report"
expect "larkspur run --report no" "notes.txt"
expect "larkspur run " $'plain.lks\nscripts' # folders and .lks files only
expect "larkspur run --trace scripts/" "scripts/site.lks"
expect "larkspur run scripts/site.lks " $'Log\\ In\nReport'
expect "larkspur run --trace scripts/site.lks R" "Report"
expect "larkspur run plain.lks " "plain"
expect "larkspur check p" "plain.lks"
expect "larkspur eval " ""
exit $((failures > 0))
