#!/bin/bash
# larkspur run --trace: each step with its file:line, what it set or computed, each plug-in call
# with its arguments and return code; a password field's value and a /* secret */ value never
# appear, wherever they would (in a step's text when an earlier call of the step comes before the
# one that types it, in an address's user:password@).
set -euo pipefail
BIN=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME=$WORK/config
cd "$WORK"
cat >login.lks <<'LKS'
Set Variable [ $page ; Value: "data:text/html,<form name=f><input name=u><input type=password name=p></form>" ]
Lksp_Navigate ( $page )
Lksp_InputText ( "f" ; "u" ; "ada" )
Lksp_InputText ( "f" ;
                 "p" ; "hunter2" )
Set Variable [ $pin ; Value: /* secret */ "4711" ]
If [ Length ( $pin ) = 4 ]
  Set Variable [ $note ; Value: "pin " & $pin & ", password " & Lksp_GetInputTagText ( "f" ; "p" ) ]
End If
Lksp_InputText ( "f" ; "nothing" ; "x" )
Set Variable [ $both ; Value: Lksp_GetInputTagText ( "f" ; "u" ) & Lksp_InputText ( "f" ; "p" ; "s3cr3t" ) ]
Set Variable [ $address ; Value: "http://ada:pa55@127.0.0.1:9/" ]
LKS
"$BIN/larkspur" run --trace login.lks >out.txt 2>trace.txt
cat >expected.txt <<'TXT'
login.lks:1: Set Variable [ $page ; Value: "data:text/html,<form name=f><input name=u><input type=password name=p></form>" ]
  $page = "data:text/html,<form name=f><input name=u><input type=password name=p></form>"
login.lks:2: Lksp_Navigate ( $page )
  Lksp_Navigate ( "data:text/html,<form name=f><input name=u><input type=password name=p></form>" ) returned 0, no result
  = ""
login.lks:3: Lksp_InputText ( "f" ; "u" ; "ada" )
  Lksp_InputText ( "f" ; "u" ; "ada" ) returned 0, no result
  = ""
login.lks:4: Lksp_InputText ( "f" ; "p" ; "<secret>" )
  Lksp_InputText ( "f" ; "p" ; "<secret>" ) returned 0, no result
  = ""
login.lks:6: Set Variable [ $pin ; Value: /* secret */ "<secret>" ]
  $pin = "<secret>"
login.lks:7: If [ Length ( $pin ) = 4 ]
  = 1
login.lks:8: Set Variable [ $note ; Value: "pin " & $pin & ", password " & Lksp_GetInputTagText ( "f" ; "p" ) ]
  Lksp_GetInputTagText ( "f" ; "p" ) returned 0, result "<secret>"
  $note = "pin <secret>, password <secret>"
login.lks:9: End If
login.lks:10: Lksp_InputText ( "f" ; "nothing" ; "x" )
  Lksp_InputText ( "f" ; "nothing" ; "x" ) returned 0, no result
  = ""
login.lks:11: Set Variable [ $both ; Value: Lksp_GetInputTagText ( "f" ; "u" ) & Lksp_InputText ( "f" ; "p" ; "<secret>" ) ]
  Lksp_GetInputTagText ( "f" ; "u" ) returned 0, result "ada"
  Lksp_InputText ( "f" ; "p" ; "<secret>" ) returned 0, no result
  $both = "ada"
login.lks:12: Set Variable [ $address ; Value: "http://ada:<secret>@127.0.0.1:9/" ]
  $address = "http://ada:<secret>@127.0.0.1:9/"
TXT
diff -u expected.txt trace.txt
if grep -e hunter2 -e 4711 -e s3cr3t -e pa55 trace.txt; then
  echo "a secret shows in the trace" >&2
  exit 1
fi
# Without --trace, nothing of the kind.
"$BIN/larkspur" run login.lks >out.txt 2>plain.txt
test ! -s plain.txt
# A debug log with every DevTools message in it keeps the typed values out too.
if [[ ${LARKSPUR_BROWSER:-embedded} == chromium ]]; then
  LARKSPUR_CHROMIUM_TRACE=1 LARKSPUR_DEBUG_LOG=$WORK/debug.log "$BIN/larkspur" run login.lks \
    >out.txt 2>/dev/null
  grep -q 'Runtime.callFunctionOn' debug.log
  if grep -e hunter2 debug.log; then
    echo "a password shows in the DevTools trace" >&2
    exit 1
  fi
fi
