#!/bin/bash
# Lksp_SetFile through `larkspur eval`: the site's upload form receives a binary file and a text
# file with a name in other scripts byte for byte, with their names and types; on the embedded
# engine, the functions it cannot do answer their code.
SITE_ROOT="$(dirname "$0")/pages"
source "$(dirname "$0")/example_site.bash" "$1" "$2"

mkdir -p "$WORK/files"
printf '\x89PNG\r\n\x1a\n\x00\x01\xfe\xff' >"$WORK/files/logo.png"
printf 'Grüße\r\n' >"$WORK/files/Überweisung €.txt"
hex() { od -An -tx1 "$1" | tr -d ' \n'; }

for file in "logo.png" "Überweisung €.txt"; do
  case $file in *.png) type=image/png ;; *) type=text/plain ;; esac
  expect_eval "Lksp_Navigate ( \"@SITE/upload\" ) &
    Lksp_SetFile ( \"upload\" ; \"document\" ; \"$WORK/files/$file\" ) & \"|\" &
    Lksp_Button ( \"upload\" ; \"send\" ) &
    Lksp_GetBySelector ( \".file .filename\" ; 0 ; 1 ) & \"|\" & Lksp_GetBySelector ( \".file .type\" ; 0 ; 1 ) & \"|\" &
    Lksp_GetBySelector ( \".file .hex\" ; 0 ; 1 )" \
    "0|$file|$type|$(hex "$WORK/files/$file")"
done

# A file that is not there is a status, not an error of the call.
expect_eval "Lksp_Navigate ( \"@SITE/upload\" ) & Lksp_SetFile ( \"upload\" ; \"document\" ; \"$WORK/none\" )" \
  "-2147024894"

# The embedded engine runs no script, draws nothing and opens no dialogs: each says so.
if [[ ${LARKSPUR_BROWSER:-embedded} == embedded ]]; then
  expect_eval "Lksp_Navigate ( \"@SITE/upload\" ) & Lksp_ExecScript ( \"1 + 1\" ) & Get ( LastError ) & \"|\" &
    Lksp_Screenshot ( \"$WORK/shot.png\" ; 1 ) & Get ( LastError ) & \"|\" & Lksp_Dialog & \"|\"" \
    "?9|?9||" 1
  grep -qxF "Lksp_ExecScript: the embedded engine runs no script: use --browser chromium" "$LARKSPUR_DEBUG_LOG"
  grep -qxF "Lksp_Screenshot: the embedded engine draws no pictures: use --browser chromium" "$LARKSPUR_DEBUG_LOG"
  [[ ! -e $WORK/shot.png ]]
fi
