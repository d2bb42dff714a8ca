#!/bin/bash
# LARKSPUR_USER_AGENT reaches the site on a page load and on a download, and on Chromium the
# page's navigator.userAgent agrees.
source "$(dirname "$0")/example_site.bash" "$1" "$2"
export LARKSPUR_USER_AGENT="Larkspur-Probe/2.0 (loopback test)"
# (the title waits for the page, which Chromium may still be asking for when Navigate returns)
expect_eval 'Lksp_Navigate ( "@SITE/index.html" ) & Lksp_GetTitle & "|" &
  Lksp_URLDownloadToFile ( "@SITE/report.csv" ; "'"$WORK"'/report.csv" )' "Larkspur examples|0"
for path in /index.html /report.csv; do
  # The request line, then its headers up to the blank line.
  agent=$(awk -v line="GET $path HTTP/1.1" '$0 ~ "^" line { on = 1; next }
    on && /^\r?$/ { exit } on && tolower($0) ~ /^user-agent:/ { sub(/^[^:]*: */, ""); print }' \
    "$WORK/requests.log" | tr -d '\r')
  if [[ $agent != "$LARKSPUR_USER_AGENT" ]]; then
    echo "GET $path was sent with the user agent '$agent'" >&2
    exit 1
  fi
done
if [[ ${LARKSPUR_BROWSER:-embedded} == chromium ]]; then
  expect_eval 'Lksp_Navigate ( "@SITE/index.html" ) & Lksp_ExecScript ( "navigator.userAgent" )' \
    "$LARKSPUR_USER_AGENT"
fi
