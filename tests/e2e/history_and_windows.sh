#!/bin/bash
# Lksp_SelectOption, Lksp_GetTitle, Lksp_Back, Lksp_Forward, Lksp_Reload, Lksp_Windows and
# Lksp_SelectWindow through `larkspur eval` against pages of the loopback site.
SITE_ROOT="$(dirname "$0")/pages"
source "$(dirname "$0")/example_site.bash" "$1" "$2"

# Options chosen by label (trimmed as the list shows it, or the label attribute) and by value;
# no match leaves the result empty and the choice as it was.
expect_eval 'Lksp_Navigate ( "@SITE/order.html" ) &
  Lksp_SelectOption ( "size" ; 0 ; "Large" ) & "," & Lksp_SelectOption ( "size" ; 0 ; "s" ) & "," &
  Lksp_SelectOption ( "size" ; 0 ; "Extra large" ) & "," & Lksp_SelectOption ( "size" ; 0 ; "none" ) & "," &
  Lksp_SelectOption ( "extras" ; 0 ; "card" ) & Lksp_SelectOption ( "extras" ; 0 ; "Gift wrap" ) & "," &
  Lksp_SelectOption ( "size" ; 1 ; "s" ) & "," & Lksp_SelectOption ( "nothing" ; 0 ; "s" ) & "," &
  Lksp_Submit ( "order" ) & Lksp_GetHTMLItem ( "pre" ; 2 ; 1 )' \
  '2,0,3,,10,,,size=xl&extras=gift&extras=card'

# Back to a POST answer shows it as it was, without posting again; forward and reload move.
expect_eval 'Lksp_Navigate ( "@SITE/order.html" ) & Lksp_SelectOption ( "size" ; 0 ; "l" ) &
  Lksp_Submit ( "order" ) & Lksp_Navigate ( "@SITE/second.html" ) & Lksp_GetTitle & "|" &
  Lksp_Back & Lksp_GetTitle & ":" & Lksp_GetHTMLItem ( "pre" ; 2 ; 1 ) & "|" &
  Lksp_Reload & Lksp_GetHTMLItem ( "pre" ; 2 ; 1 ) & "|" &
  Lksp_Back & Lksp_GetTitle & "|" & Lksp_Back & "|" &
  Lksp_Forward & Lksp_Forward & Lksp_GetTitle & "|" & Lksp_Forward & "|" & Lksp_Reload & Lksp_GetURL' \
  "2Second page|1Echo:size=l|1size=l|1Order form|0|11Second page|0|1$SITE/second.html"
expect_requests "POST /echo" 2
# Chromium brings the page forward from its back-forward cache without asking the server again.
if [[ ${LARKSPUR_BROWSER:-embedded} == chromium ]]; then
  expect_requests "GET /second.html" 2
else
  expect_requests "GET /second.html" 3
fi

# A link that opens a new window: both are listed, and either can be chosen.
expect_eval 'Lksp_Navigate ( "@SITE/order.html" ) & Lksp_Click ( "a" ; 0 ) & Lksp_Windows & "|" &
  Lksp_GetTitle & "|" & Lksp_SelectWindow ( 1 ) & Lksp_GetTitle & "|" &
  Lksp_SelectWindow ( 0 ) & Lksp_GetTitle & "|" & Lksp_SelectWindow ( 2 ) & "|" & Lksp_GetTitle' \
  "10	Order form	$SITE/order.html
1	Second page	$SITE/second.html|Order form|1Second page|1Order form||Order form"
