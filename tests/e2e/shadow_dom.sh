#!/bin/bash
# Shadow trees: the selector functions reach into open shadow roots (declarative ones, which the
# embedded engine's parser attaches too, and on Chromium one a script attaches), not into closed
# ones; a host's HTML leaves its shadow root out and its text is what its slots show. The
# answers are Chromium's, with Playwright's order for the matches: the document's own first,
# then each open shadow root's, host by host.
SITE_ROOT="$(dirname "$0")/pages"
source "$(dirname "$0")/example_site.bash" "$1" "$2"

# Counts of a table of selectors: p in the shadow trees of #host, #outer (and #inner in it)
# and the first of #two's (its second template stays a template, as does the one in a td, which
# cannot host a shadow root); not the closed one's. The light DOM's matches come first.
expect_eval 'Let ( [ $p = Lksp_Navigate ( "@SITE/shadow.html" ) ;
    cases = "p i span template slot #box #c1 #c2 section b p:first-child div>p" ] ;
  While ( [ i = 1 ; r = "" ] ; i <= 12 ; [ r = r & Lksp_Count ( GetValue ( Substitute ( cases ; " " ; ¶ ) ; i ) ) & "," ; i = i + 1 ] ; r ) ) &
  Lksp_GetBySelector ( "p" ; 2 ; 1 ) & Lksp_GetBySelector ( "p" ; 3 ; 0 ) & Lksp_GetBySelector ( "p" ; 4 ; 1 ) & Lksp_GetBySelector ( "p" ; 5 ; 1 ) & "|" &
  Lksp_GetBySelector ( "p:first-child" ; 3 ; 1 ) & Lksp_GetBySelector ( "#two template" ; 0 ; 0 ) & Lksp_Count ( "#two p" )' \
  '6,2,1,2,3,1,0,0,1,1,5,1,B<p id="s1">S1 <slot></slot> end</p>DT1|D<template shadowrootmode="open"><p id="t2">T2</p></template>0'

# HTML and text of the hosts: no shadow root in the markup; text only of children a slot takes.
expect_eval 'Lksp_Navigate ( "@SITE/shadow.html" ) & Lksp_GetBySelector ( "#host" ; 0 ; 0 ) & "|" &
  Lksp_GetBySelector ( "#named" ; 0 ; 0 ) & "|" & Lksp_GetBySelector ( "#named" ; 0 ; 1 ) & "|" &
  Lksp_GetBySelector ( "#closed" ; 0 ; 0 ) & "[" & Lksp_GetBySelector ( "#closed" ; 0 ; 1 ) & "]" &
  Lksp_GetBySelector ( "#cell" ; 0 ; 0 ) & "|" & Substitute ( Lksp_GetBySelector ( "body" ; 0 ; 1 ) ; ¶ ; "/" )' \
  '<div id="host"><p id="l1">L1</p></div>|<nav-box id="named"><i slot="t">title</i><i slot="other">gone</i> rest</nav-box>|title rest|<span id="closed">light</span>[]<td id="cell"><template shadowrootmode="open"><p id="c2">in a cell</p></template></td>|A//L1//B//title rest'

# The selector actions and the wait reach a shadow tree's elements: a field, a link, a nested one.
expect_eval 'Lksp_Navigate ( "@SITE/shadow.html" ) & Lksp_WaitFor ( "#deep" ; 2 ) & Lksp_WaitFor ( "#c1" ; 1 ; "detached" ) &
  Lksp_SetValue ( "#box" ; 0 ; "typed" ) & "|" & Lksp_ClickSelector ( "#go" ; 0 ) & Lksp_WaitFor ( "#body, h1" ; 5 ) & "|" & Lksp_GetTitle' \
  '111|11|Second page'

# A shadow root a script attaches, on the engine that runs script.
if [[ ${LARKSPUR_BROWSER:-embedded} == chromium ]]; then
  expect_eval 'Lksp_Navigate ( "@SITE/shadow.html" ) &
    Lksp_ExecScript ( "const r = document.getElementById(\"late\").attachShadow({mode: \"open\"}); r.innerHTML = \"<button id=made>Made</button><p>P</p>\"; document.getElementById(\"closed\").attachShadow ? 1 : 0" ) & "|" &
    Lksp_Count ( "p" ) & Lksp_GetBySelector ( "p" ; 6 ; 1 ) & Lksp_WaitFor ( "#made" ; 2 ; "visible" ) & Lksp_GetBySelector ( "#late" ; 0 ; 0 )' \
    '1|7P1<div id="late"></div>'
fi
