#!/bin/bash
# The manual page: man and groff read it without a warning, and it names the same commands,
# options and settings as `larkspur --help`, so that neither drifts from the other.
set -euo pipefail
BIN=$1
SRC=$2
PAGE=$SRC/packaging/larkspur.1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# Formatted by both, every warning on: nothing on standard error.
MANWIDTH=80 man --warnings -l "$PAGE" >"$WORK/man.txt" 2>"$WORK/man.err"
groff -ww -z -man -t "$PAGE" 2>>"$WORK/man.err"
if [[ -s $WORK/man.err ]]; then
  cat "$WORK/man.err" >&2
  exit 1
fi

"$BIN/larkspur" --help >"$WORK/help.txt"
col -b <"$WORK/man.txt" >"$WORK/man.plain"

# The words of each kind that a text names, one a line, sorted.
options() { grep -oE -- '--[a-z][a-z-]*' "$1" | sort -u; }
settings() { grep -oE '\b(LARKSPUR|XDG)_[A-Z_]+\b' "$1" | sort -u; }
commands() { sed -n '/^Commands:/,/^$/p' "$1" | grep -oE '^  [a-z]+' | sed 's/ //g' | sort -u; }
man_commands() { sed -n '/^COMMANDS/,/^OPTIONS/p' "$1" | grep -oE '^       [a-z]+' | sed 's/ //g' | sort -u; }

status=0
compare() {
  if ! diff -u --label "larkspur --help: $1" --label "larkspur(1): $1" "$WORK/help.$1" "$WORK/man.$1"; then
    status=1
  fi
}
options "$WORK/help.txt" >"$WORK/help.options"
options "$WORK/man.plain" >"$WORK/man.options"
compare options
settings "$WORK/help.txt" >"$WORK/help.settings"
settings "$WORK/man.plain" >"$WORK/man.settings"
compare settings
commands "$WORK/help.txt" >"$WORK/help.commands"
man_commands "$WORK/man.plain" >"$WORK/man.commands"
compare commands
# Both give the same exit statuses.
for code in 0 1 2 3; do
  grep -qE "^  $code  " "$WORK/help.txt" || { echo "--help lacks exit status $code" >&2; status=1; }
  grep -qE "^       $code( |$)" "$WORK/man.plain" || { echo "the manual lacks exit status $code" >&2; status=1; }
done
# The page's header names the program's version.
version=$("$BIN/larkspur" --version)
grep -q "^\.TH LARKSPUR 1 \"[^\"]*\" \"$version\"" "$PAGE" ||
  { echo "the manual's .TH line does not name $version" >&2; status=1; }
exit $status
