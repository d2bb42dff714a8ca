#!/bin/bash
# libcurl (and the TLS and other libraries it brings) is loaded when the first network address
# is fetched, not at start: a start, a local page and a data: page never load it; a download from
# the site does.
source "$(dirname "$0")/example_site.bash" "$1" "$2"
loads_curl() {
  LD_DEBUG=files "$BIN/larkspur" "$@" 2>"$WORK/loader.log" >/dev/null
  grep -q 'file=libcurl' "$WORK/loader.log"
}
page="file://$SRC/examples/site/index.html"
if loads_curl call Lksp_Version; then echo "a start loaded libcurl" >&2; exit 1; fi
if loads_curl eval "Lksp_Navigate ( \"$page\" ) & Lksp_GetHTMLItem ( \"h1\" ; 0 ; 1 )"; then
  echo "a local page loaded libcurl" >&2
  exit 1
fi
if loads_curl eval 'Lksp_Navigate ( "data:text/html,<p>x" ) & Lksp_GetHTMLItem ( "p" ; 0 ; 1 )'; then
  echo "a data: page loaded libcurl" >&2
  exit 1
fi
loads_curl eval "Lksp_URLDownloadToFile ( \"$SITE/index.html\" ; \"$WORK/index.html\" )" ||
  { echo "a download from the site did not load libcurl" >&2; exit 1; }
