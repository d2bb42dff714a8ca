#!/bin/bash
# Lksp_Count, Lksp_GetBySelector, Lksp_GetAttribute, Lksp_ClickSelector, Lksp_SetValue,
# Lksp_GetTable and Lksp_WaitFor through `larkspur eval` against pages of the loopback site.
SITE_ROOT="$(dirname "$0")/pages"
source "$(dirname "$0")/example_site.bash" "$1" "$2"

expect_eval 'Lksp_Navigate ( "@SITE/catalog.html" ) & Lksp_Count ( "div.item" ) & "|" &
  Lksp_GetBySelector ( "div.item" ; 1 ; 1 ) & "|" & Lksp_GetBySelector ( ".sale b" ; 0 ; 0 ) & "|" &
  Lksp_GetAttribute ( "div.item" ; 2 ; "data-sku" ) & "|" & Lksp_GetAttribute ( "div.item" ; 2 ; "title" ) & "|" &
  Lksp_GetBySelector ( "div.item" ; 3 ; 1 ) & "|" & Lksp_Count ( "div.item:not(.sale)" )' \
  '3|Eraser half price|<b>half price</b>|C-3|||2'

# A table with spans and a nested table, one line a row, walked with the host's text functions.
expect_eval 'Let ( t = ( Lksp_Navigate ( "@SITE/catalog.html" ) & Lksp_GetTable ( "#prices" ; 0 ) ) ;
  ValueCount ( t ) & "|" & Substitute ( GetValue ( t ; 1 ) ; Char ( 9 ) ; "," ) & "|" &
  Substitute ( GetValue ( t ; 3 ) ; Char ( 9 ) ; "," ) & "|" & Substitute ( GetValue ( t ; 4 ) ; Char ( 9 ) ; "," ) )' \
  '4|Item,Price,|,1.10,USD|Set,Pencil Eraser Ruler,'

# Filling the form by selectors, then clicking its button.
expect_eval 'Lksp_Navigate ( "@SITE/catalog.html" ) & Lksp_SetValue ( ".field" ; 0 ; "3" ) &
  Lksp_SetValue ( "textarea" ; 0 ; "Blue box" ) & Lksp_SetValue ( "select" ; 0 ; "Green" ) &
  Lksp_SetValue ( "[name=gift]" ; 0 ; "1" ) & Lksp_ClickSelector ( "[type=submit]" ; 0 ) & "|" &
  Lksp_WaitFor ( "pre#body" ; 10 ) & "|" & Lksp_GetBySelector ( "pre#body" ; 0 ; 1 )' \
  '21111|1|qty=3&note=Blue+box&colour=g&gift=yes&go=Order'

# What cannot mean anything is an error of the call: "?" and its code.
expect_eval 'Lksp_Navigate ( "@SITE/catalog.html" ) & Lksp_Count ( "div[" ) & Get ( LastError ) & "|" &
  Lksp_SetValue ( "[name=gift]" ; 0 ; "yes" ) & Get ( LastError ) & "|" &
  Lksp_GetTable ( "div" ; 0 ) & Get ( LastError ) & "|" & Lksp_WaitFor ( "nothing" ; 1 ) & "|" &
  Lksp_ClickSelector ( "a" ; 0 ) & Lksp_GetTitle' \
  '?12|?17|?17|0|1Second page' 1

# A page whose own script changes it: a count, a click that makes the page add two items, the
# same count again and the last item. Chromium runs the page's script, so the second count sees
# the new items (what it kept of the first query must not answer it), and a script of the
# caller's that removes them is seen as well; the embedded engine runs no script, and its page
# and its count stay as they were.
GROW='Lksp_Navigate ( "@SITE/growing.html" ) & Lksp_Count ( "#list li" ) & "|" &
  Lksp_ClickSelector ( "#more" ; 0 ) & "|" & Lksp_Count ( "#list li" ) & "|" &
  Lksp_GetBySelector ( "#list li" ; Lksp_Count ( "#list li" ) - 1 ; 1 )'
if [[ ${LARKSPUR_BROWSER:-embedded} == chromium ]]; then
  expect_eval "$GROW"' & "|" &
    Lksp_ExecScript ( "document.querySelectorAll(\"#list li:nth-child(n+4)\").forEach(e => e.remove())" ) &
    "|" & Lksp_Count ( "#list li" )' "3|1|5|five||3"
else
  expect_eval "$GROW" "3|1|3|three"
fi
