#!/bin/bash
# Focus on the Chromium engine as in a focused window, also in a window that another one opened
# over: Lksp_Setfocus runs the page's focus and blur listeners, :focus matches, and the document
# has the focus.
SITE_ROOT="$(dirname "$0")/pages"
source "$(dirname "$0")/../example_site.bash" "$1" "$2"

expect_eval 'Lksp_Navigate ( "@SITE/focus.html" ) & Lksp_ExecScript ( "window.open(\"/landed.html\"); 1" ) &
  Lksp_GetActive & Lksp_SelectWindow ( 0 ) & "|" & Lksp_Setfocus ( "input" ; 0 ) & Lksp_Setfocus ( "input" ; 1 ) &
  "|" & Lksp_GetHTMLItem ( "p" ; 0 ; 1 ) & "|" & Lksp_Count ( "input[name=r]:focus" ) & "|" &
  Lksp_ExecScript ( "document.hasFocus()" )' "11|22|focus q; blur q; focus r;|1|true"
