#!/bin/bash
# A download after a login carries the session: the site's members-only file is refused before
# the login and saved after it (the browser's cookies go along with the download). A cookie the
# download's answer sets is the browser's from then on: the next page sends it.
source "$(dirname "$0")/example_site.bash" "$1" "$2"
cat >"$WORK/session.lks" <<LKS
Set Variable [ \$before ; Value: Lksp_URLDownloadToFile ( "$SITE/members/report.csv" ; "$WORK/before.csv" ) ]
Lksp_Navigate ( "$SITE/login" )
Lksp_InputText ( "login" ; "user" ; "demo" )
Lksp_InputText ( "login" ; "password" ; "larkspur" )
Lksp_Button ( "login" ; "go" )
Set Variable [ \$after ; Value: Lksp_URLDownloadToFile ( "$SITE/members/report.csv" ; "$WORK/after.csv" ) ]
Set Variable [ \$set ; Value: Lksp_URLDownloadToFile ( "$SITE/set-cookie?token=7" ; "$WORK/set.html" ) ]
Lksp_Navigate ( "$SITE/show-cookies" )
Exit Script [ Result: If ( \$before ≠ 0 ; "refused" ; "saved" ) & " " & \$after & " " & \$set & " " & Lksp_GetHTML ( "body" ; 1 ) ]
LKS
result=$("$BIN/larkspur" run "$WORK/session.lks")
# The page's text ends with its line end.
[[ $result == "refused 0 0 session=ok; token=7"$'\n'* ]] || {
  echo "before the login, after it, the cookie's download, the next page: $result" >&2
  exit 1
}
[[ ! -e $WORK/before.csv ]]
cmp "$SRC/examples/site/report.csv" "$WORK/after.csv"
