#!/bin/bash
# larkspur run --report: a failing script's report, opened in headless Chromium and read as a
# user reads it (report_check.py): its steps and lines, the failed steps marked and the first
# linked from the header, the pictures (Chromium engine) or the page's markup (embedded engine),
# the keys and the filter, no console error, no request; no password anywhere in the file (not
# even in the step that set it before it was typed, nor a page's own password value). A
# run killed after its third step leaves a report of three steps. The settings' errors.
set -euo pipefail
BIN=$1
CHECK="python3 $(cd "$(dirname "$0")" && pwd)/report_check.py"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME=$WORK/config
cd "$WORK"
engine=${LARKSPUR_BROWSER:-embedded}

cat >login.html <<'HTML'
<!DOCTYPE html><title>Log in</title><h1>Welcome back</h1>
<form name=f><input name=u><input type=password name=p value="s3cr3t-preset"></form>
HTML
cat >login.lks <<LKS
Set Variable [ \$page ; Value: "file://$WORK/login.html" ]
Set Variable [ \$password ; Value: "hunter2" ]
Lksp_Navigate ( \$page )
Lksp_InputText ( "f" ; "u" ; "ada" )
Lksp_InputText ( "f" ; "p" ; \$password )
Set Variable [ \$shot ; Value: Lksp_Screenshot ( "" ; 0 ) ]
Set Variable [ \$y ; Value: Evaluate ( "1 + (" ) ]
Set Variable [ \$never ; Value: 1 ]
LKS
status=0
"$BIN/larkspur" run --report report.html login.lks >out.txt 2>err.txt || status=$?
[[ $status == 1 ]] || { echo "the failing script ended with $status" >&2; cat err.txt >&2; exit 1; }
[[ $(stat -c %a report.html) == 600 ]]
[[ $(ls -I config) == $'err.txt\nlogin.html\nlogin.lks\nout.txt\nreport.html' ]] || { ls >&2; exit 1; }

if [[ $engine == chromium ]]; then
  # The page's size in device pixels, as the pictures must have it.
  read -r width height < <("$BIN/larkspur" eval "Lksp_Navigate ( \"file://$WORK/login.html\" ) & Lksp_ExecScript ( \"Math.round(innerWidth * devicePixelRatio) + ' ' + Math.round(innerHeight * devicePixelRatio)\" )")
  size="[$width, $height]" pictures=2 markup=null  # after the navigation, at the error
else
  size=null pictures=0 markup='"Welcome back"'
fi
cat >expected.json <<JSON
{"steps": ["login.lks:1", "login.lks:2", "login.lks:3", "login.lks:4", "login.lks:5", "login.lks:6",
           "login.lks:7"],
 "failed": [6, 7], "first_failed": 6, "picture_size": $size, "pictures": $pictures,
 "markup_text": $markup, "absent": ["hunter2", "s3cr3t-preset"]}
JSON
$CHECK report.html expected.json
grep -q 'in Evaluate: the calculation ends too early' report.html
grep -q 'Lksp_Screenshot ( &quot;&quot; ; 0 )</code> returned <b class="code">17</b>' report.html

# Killed after its third step: the report shows those three, whole.
cat >slow.lks <<LKS
Lksp_Navigate ( "file://$WORK/login.html" )
Set Variable [ \$a ; Value: 1 ]
Set Variable [ \$b ; Value: 2 ]
Pause/Resume Script [ Duration (seconds): 60 ]
Set Variable [ \$c ; Value: 3 ]
LKS
LARKSPUR_REPORT=$WORK/killed.html "$BIN/larkspur" run slow.lks </dev/null >/dev/null 2>&1 &
runner=$!
for _ in $(seq 200); do
  [[ -f killed.html && $(grep -c '<section class="step' killed.html) == 3 ]] && break
  sleep 0.1
done
kill -9 $runner
wait $runner 2>/dev/null || true
cat >expected.json <<'JSON'
{"steps": ["slow.lks:1", "slow.lks:2", "slow.lks:3"], "failed": [], "first_failed": null,
 "absent": []}
JSON
$CHECK killed.html expected.json
grep -q 'not finished' killed.html
[[ -z $(ls -A | grep part-) ]] || { echo "a temporary report was left" >&2; exit 1; }

# LARKSPUR_REPORT_PICTURES=none: neither pictures nor markup; a bad value, a folder that cannot
# be written: a clear error, nothing run.
LARKSPUR_REPORT_PICTURES=none "$BIN/larkspur" run --report=plain.html login.lks >/dev/null 2>&1 || true
! grep -q -e 'data:image' -e 'data-markup' plain.html
status=0
LARKSPUR_REPORT_PICTURES=all "$BIN/larkspur" run --report bad.html login.lks >/dev/null 2>err.txt || status=$?
[[ $status == 2 && ! -e bad.html ]] && grep -q 'LARKSPUR_REPORT_PICTURES takes changes, errors or none' err.txt
status=0
"$BIN/larkspur" run --report "$WORK/no/such/folder/r.html" login.lks >/dev/null 2>err.txt || status=$?
[[ $status == 1 ]] && grep -q 'cannot write the report' err.txt
