#!/bin/bash
# Lksp_ExecScript and Lksp_Dialog through `larkspur eval`: each kind of completion value, a
# throw, a promise, in the top document and in a frame of the same and of another site; a
# confirm and the question before leaving a page answered by each LARKSPUR_DIALOGS setting.
# The embedded engine runs no script (its refusals are checked in upload.sh).
SITE_ROOT="$(dirname "$0")/pages"
source "$(dirname "$0")/example_site.bash" "$1" "$2"
if [[ ${LARKSPUR_BROWSER:-embedded} == embedded ]]; then
  echo "skipped: the embedded engine runs no script" >&2
  exit 77
fi
OPEN='Lksp_Navigate ( "@SITE/script_frames.html" )'

# Each kind of value, as the page prints it: script | expected text.
while IFS='|' read -r script expected; do
  expect_eval "$OPEN & Lksp_ExecScript ( \"$script\" )" "$expected"
done <<'CASES'
'Grüße ' + 1|Grüße 1
6 * 7|42
0.1 + 0.2|0.30000000000000004
2 ** 70|1.1805916207174113e+21
-1 / 0|-Infinity
10n ** 20n|100000000000000000000
1 < 2|true
null|
undefined|
({a: [1, 'é'], b: null, d: new Date(0)})|{"a":[1,"é"],"b":null,"d":"1970-01-01T00:00:00.000Z"}
var total = 5; total * 2|10
pageValue|from the page
new Promise(done => setTimeout(() => done('later'), 50))|later
CASES

# A throw and a rejected promise are error 30, their message in the debug log; a promise that
# does not settle within the wait limit is error 23. The limit bounds every DevTools command of
# the call, the browser's start and the page's load too, so it leaves room for a loaded machine.
expect_eval "$OPEN & Lksp_ExecScript ( \"throw new TypeError('bad thing')\" ) & Get ( LastError )" "?30" 1
grep -qxF "Lksp_ExecScript: the script threw: TypeError: bad thing" "$LARKSPUR_DEBUG_LOG"
expect_eval "$OPEN & Lksp_ExecScript ( \"Promise.reject({code: 7})\" ) & Get ( LastError )" "?30" 1
grep -qxF 'Lksp_ExecScript: the script threw: {"code":7}' "$LARKSPUR_DEBUG_LOG"
LARKSPUR_WAIT_LIMIT=10 expect_eval "$OPEN & Lksp_ExecScript ( \"new Promise(() => {})\" ) & Get ( LastError )" "?23" 1

# In the chosen frame: one of the same site, one of another (its own process and session).
expect_eval "$OPEN & Lksp_TargetFrame ( 0 ) & Lksp_ExecScript ( \"location.host + ' ' + document.title\" )" \
  "127.0.0.1:$PORT Second page"
expect_eval "$OPEN & Lksp_TargetFrame ( 1 ) & Lksp_ExecScript ( \"location.host + ' ' + (window === top)\" ) & Lksp_TargetFrame ( \"\" ) & Lksp_ExecScript ( \"document.title\" )" \
  "localhost:$PORT falseScript frames"

# A confirm answered by each setting; the last dialog and its answer.
expect_eval "$OPEN & Lksp_Dialog & Lksp_ClickSelector ( \"#delete\" ; 0 ) & Lksp_GetTitle & \"|\" & Lksp_Dialog" \
  "1deleted|confirm: Delete 3 rows? -> accepted"
LARKSPUR_DIALOGS=dismiss expect_eval "$OPEN & Lksp_ClickSelector ( \"#delete\" ; 0 ) & Lksp_GetTitle & \"|\" & Lksp_Dialog" \
  "1kept|confirm: Delete 3 rows? -> dismissed"
# The question before leaving a page: accepted, the page is left; dismissed, it stays.
LEAVE='Lksp_ExecScript ( "addEventListener(\"beforeunload\", e => { e.preventDefault(); e.returnValue = \"\"; }); 1" )'
expect_eval "$OPEN & $LEAVE & Lksp_Navigate ( \"@SITE/second.html\" ) & Lksp_GetTitle & \"|\" & Lksp_Dialog" \
  "1Second page|beforeunload:  -> accepted"
LARKSPUR_DIALOGS=dismiss expect_eval "$OPEN & $LEAVE & Lksp_Navigate ( \"@SITE/second.html\" ) & Lksp_GetTitle & \"|\" & Lksp_Dialog" \
  "1Script frames|beforeunload:  -> dismissed"
expect_eval "$OPEN & Lksp_ExecScript ( \"prompt('Your name?', 'Ada')\" ) & \"|\" & Lksp_Dialog" \
  "Ada|prompt: Your name? -> accepted: Ada"
# A dialog a frame of another site opens is the window's last one too.
expect_eval "$OPEN & Lksp_TargetFrame ( 1 ) & Lksp_ExecScript ( \"confirm('From the other site?')\" ) & \"|\" & Lksp_Dialog" \
  "true|confirm: From the other site? -> accepted"
