#!/bin/bash
# larkspur check: every error of a script file with its file:line:column, exit 1, and nothing
# runs; a sound file passes silently.
set -euo pipefail
BIN=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME=$WORK/config
cd "$WORK"
cat >bad.lks <<'LKS'
Script "Main"
  Lksp_URLDownloadToFile ( "file://WORK/src.txt" ; "WORK/ran.txt" )
  If [ 1 + ]
    Lksp_URLDownloadToFile ( "file://WORK/src.txt" ; "WORK/ran.txt" )
  End If
  Set Variable [ x ; 1 ]
  Show Custom Dialog [ NoSuchFunction ( 1 ) ]
End Script
LKS
sed -i "s|WORK|$WORK|g" bad.lks
echo ran >src.txt
status=0
"$BIN/larkspur" check bad.lks >out.txt 2>err.txt || status=$?
test "$status" -eq 1
test ! -s out.txt
grep -o '^bad.lks:[0-9]*:[0-9]*: [^(]*' err.txt >found.txt
cat >expected.txt <<'TXT'
bad.lks:3:11: the calculation ends too early 
bad.lks:6:18: Set Variable needs a $name or $$name 
bad.lks:7:24: unknown function "NoSuchFunction" 
TXT
diff -u expected.txt found.txt
# Nothing ran: the download of the first step did not happen.
test ! -e ran.txt
# A sound file: no output, exit 0; a missing one: exit 1.
printf 'Set Variable [ $a ; 1 ]\nShow Custom Dialog [ $a ]\n' >good.lks
"$BIN/larkspur" check good.lks >out.txt 2>err.txt
test ! -s out.txt && test ! -s err.txt
status=0
"$BIN/larkspur" check missing.lks 2>err.txt || status=$?
test "$status" -eq 1
grep -q "cannot read the script file missing.lks" err.txt
