#!/bin/bash
# A page that cannot be loaded (nothing listens at its address): Lksp_Navigate ends quietly, the
# window's address is the one asked for on either engine, and the next navigation loads.
source "$(dirname "$0")/example_site.bash" "$1" "$2"
expect_eval 'Lksp_Navigate ( "http://127.0.0.1:1/nothing.html" ) & Lksp_GetURL & "|" &
  Lksp_Navigate ( "@SITE/index.html" ) & Lksp_GetURL' "http://127.0.0.1:1/nothing.html|$SITE/index.html"
