#!/bin/bash
# A download after a login carries the session: the site's members-only file is refused before
# the login and saved after it (the browser's cookies go along with the download).
source "$(dirname "$0")/example_site.bash" "$1" "$2"
if [[ ${LARKSPUR_BROWSER:-embedded} == chromium ]]; then
  echo "skipped: the Chromium engine's downloads do not carry its cookies yet" >&2
  exit 77
fi
cat >"$WORK/session.lks" <<LKS
Set Variable [ \$before ; Value: Lksp_URLDownloadToFile ( "$SITE/members/report.csv" ; "$WORK/before.csv" ) ]
Lksp_Navigate ( "$SITE/login" )
Lksp_InputText ( "login" ; "user" ; "demo" )
Lksp_InputText ( "login" ; "password" ; "larkspur" )
Lksp_Button ( "login" ; "go" )
Set Variable [ \$after ; Value: Lksp_URLDownloadToFile ( "$SITE/members/report.csv" ; "$WORK/after.csv" ) ]
Exit Script [ Result: If ( \$before ≠ 0 ; "refused" ; "saved" ) & " " & \$after ]
LKS
result=$("$BIN/larkspur" run "$WORK/session.lks")
[[ $result == "refused 0" ]] || { echo "before the login, after it: $result" >&2; exit 1; }
[[ ! -e $WORK/before.csv ]]
cmp "$SRC/examples/site/report.csv" "$WORK/after.csv"
