#!/bin/bash
# Pages that need a browser with script, on the Chromium engine (tests/e2e/chromium/pages): one
# larkspur run, so one browser, for all of them.
SITE_ROOT="$(dirname "$0")/pages"
source "$(dirname "$0")/../example_site.bash" "$1" "$2"

sed -e "s|http://127.0.0.1:8080|$SITE|g" "$(dirname "$0")/script_pages.lks" >"$WORK/script_pages.lks"
if ! "$BIN/larkspur" run "$WORK/script_pages.lks" >"$WORK/script_pages.lks.out" 2>"$WORK/err"; then
  cat "$WORK/script_pages.lks.out" "$WORK/err" >&2
  exit 1
fi
expect_line script_pages.lks "Mirror: Ada"
expect_line script_pages.lks "Changes: 4"
expect_line script_pages.lks "Posted: who=Ada&note=two+words&plan=paid&news=on&send=Send"
expect_line script_pages.lks "After the timer: timer"
expect_line script_pages.lks "After the microtask: microtask"
expect_line script_pages.lks "Asked and sent: answer=yes&go=Go"
expect_line script_pages.lks "New window: popup at $SITE/landed.html?popup"
expect_line script_pages.lks "Frame heading: Framed on another site"
expect_line script_pages.lks "Frame origin: http://localhost:$PORT"
expect_line script_pages.lks "Frame input: typed across sites"
expect_line script_pages.lks "Top heading: Top"
expect_line script_pages.lks "Taken over: 1 Named like the engine's own | json"
expect_line script_pages.lks "Clobbered form sent: q=sent&action=a&method=m"
expect_line script_pages.lks "Workers: dedicated answered, shared answered, service answered"
expect_line script_pages.lks "Long values: 16777216 16777216"
expect_line script_pages.lks "Frame by script: [] 0 then 1 framed Landed"
grep -q "the script's value has 20000000 characters: only the first 16777216 are given" "$LARKSPUR_DEBUG_LOG" ||
  { echo "no debug line for the value cut" >&2; exit 1; }
# The dialogs were answered, each with a line in the debug log.
for kind in alert confirm; do
  grep -q "answered the $kind dialog" "$LARKSPUR_DEBUG_LOG" || {
    echo "no debug line for the $kind dialog" >&2
    exit 1
  }
done
