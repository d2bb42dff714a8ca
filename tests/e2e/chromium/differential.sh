#!/bin/bash
# The same pages through both engines: outer HTML and inner text of each page's body, and the
# body a form submission sends. They must agree, except where a difference must exist (listed in
# differential/differences.txt with its reason): each listed difference must still be there.
SITE_ROOT="$(dirname "$0")/differential"
source "$(dirname "$0")/../example_site.bash" "$1" "$2"

{
  echo "Set Variable [ \$\$site ; Value: \"$SITE\" ]"
  for page in static form scripted noscript styled; do
    echo "Lksp_Navigate ( \$\$site & \"/$page.html\" )"
    echo "Show Custom Dialog [ \"$page outer\" ; Substitute ( Lksp_GetHTMLItem ( \"body\" ; 0 ; 0 ) ; ¶ ; \"\\\\n\" ) ]"
    echo "Show Custom Dialog [ \"$page text\" ; Substitute ( Lksp_GetHTMLItem ( \"body\" ; 0 ; 1 ) ; ¶ ; \"\\\\n\" ) ]"
  done
  echo 'Lksp_Navigate ( $$site & "/form.html" )'
  echo 'Lksp_InputText ( "order" ; "who" ; "Ada & Co" )'
  echo 'Lksp_TextArea ( "note" ; "changed" )'
  echo 'Set Variable [ $n ; Value: Lksp_SelectBox ( "size" ; 2 ; 1 ) & Lksp_Boolean ( "gift" ; 0 ; 1 ) & Lksp_Boolean ( "pay" ; 1 ; 1 ) ]'
  echo 'Lksp_Button ( "order" ; "go" )'
  echo 'Show Custom Dialog [ "form submitted" ; Lksp_GetHTMLItem ( "pre" ; 2 ; 1 ) ]'
} >"$WORK/differential.lks"

for engine in embedded chromium; do
  if ! LARKSPUR_BROWSER=$engine "$BIN/larkspur" run "$WORK/differential.lks" >"$WORK/$engine.out" 2>"$WORK/$engine.err"; then
    echo "the differential script failed on $engine:" >&2
    cat "$WORK/$engine.out" "$WORK/$engine.err" >&2
    exit 1
  fi
done

# Each line is "page what: value"; the keys listed in differences.txt must differ, all others agree.
listed=$(grep -v '^#' "$(dirname "$0")/differential/differences.txt" | cut -d'|' -f1 | sed 's/ *$//')
failed=0
while IFS= read -r line; do
  key=${line%%:*}
  other=$(grep -F -- "$key:" "$WORK/chromium.out" | head -1)
  if grep -qxF -- "$key" <<<"$listed"; then
    if [[ $line == "$other" ]]; then
      echo "listed as a difference, but both engines agree now: $key" >&2
      failed=1
    fi
  elif [[ $line != "$other" ]]; then
    echo "the engines differ on $key:" >&2
    echo "  embedded: ${line#*: }" >&2
    echo "  chromium: ${other#*: }" >&2
    failed=1
  fi
done <"$WORK/embedded.out"
exit $failed
