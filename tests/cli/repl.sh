#!/bin/bash
# The REPL on a terminal (a pseudo-terminal from script(1)): Tab completes a function the
# plug-in unregistered when --keep-unregistered keeps it, the history goes to
# $XDG_STATE_HOME/larkspur/history (0600, its folder 0700) and the next session recalls it.
set -euo pipefail
BIN=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME=$WORK/config XDG_STATE_HOME=$WORK/state TERM=dumb
repl() { script -qec "$BIN/larkspur --keep-unregistered repl" /dev/null | tr -d '\r'; }

printf '6 * 7\nXMpl_UserF\t( "12" )\n:quit\n' | repl >"$WORK/first.out"
history=$WORK/state/larkspur/history
printf '6 * 7\nXMpl_UserFormatNumber ( "12" )\n:quit\n' | diff - "$history"
[[ $(stat -c %a "$history") == 600 && $(stat -c %a "$WORK/state/larkspur") == 700 ]]
grep -q '^1-(000)-000-0012$' "$WORK/first.out"

# Up three times: the first entry of the last session, evaluated again.
printf '\033[A\033[A\033[A\n:quit\n' | repl >"$WORK/second.out"
grep -q '^42$' "$WORK/second.out"

# Entries that hold a secret stay out of the history: a value typed into a password field (known
# once the entry has run), a /* secret */ calculation, an address's user:password@.
printf '%s\n' \
  'Lksp_Navigate ( "data:text/html,<form name=f><input type=password name=p></form>" )' \
  'Lksp_InputText ( "f" ; "p" ; "hunter2" )' \
  '"typed: " & Lksp_GetInputTagText ( "f" ; "p" ) & "hunter2"' \
  'Let ( pin = /* secret */ "4711" ; Length ( pin ) )' \
  'Lksp_Navigate ( "http://ada:pa55@127.0.0.1:9/" )' \
  ':quit' | repl >"$WORK/third.out"
grep -q 'typed: hunter2hunter2' "$WORK/third.out"
printf '6 * 7\nXMpl_UserFormatNumber ( "12" )\n:quit\n6 * 7\n:quit\n%s\n:quit\n' \
  'Lksp_Navigate ( "data:text/html,<form name=f><input type=password name=p></form>" )' |
  diff - "$history"
