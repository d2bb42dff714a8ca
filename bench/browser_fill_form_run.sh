#!/bin/bash
# Times whole `larkspur run` processes of a script that fills 50 fields and submits the form to
# the loopback test site. Usage: bench/browser_fill_form_run.sh BUILD_BIN_DIR [RUNS]
set -euo pipefail
BIN=$1
RUNS=${2:-20}
WORK=$(mktemp -d)
SITE_PID=
cleanup() {
  [[ -n $SITE_PID ]] && kill "$SITE_PID" 2>/dev/null && wait "$SITE_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$WORK/config

{
  echo '<!DOCTYPE html><html><body><form name="big" method="post" action="/echo">'
  for i in $(seq 1 50); do echo "<p>Field $i <input type=\"text\" name=\"f$i\"></p>"; done
  echo '<input type="submit" name="send" value="Send"></form></body></html>'
} >"$WORK/form.html"

"$BIN/larkspur-test-site" --root "$WORK" --port-file "$WORK/port" >/dev/null &
SITE_PID=$!
for _ in $(seq 200); do [[ -s $WORK/port ]] && break; sleep 0.05; done
SITE="http://127.0.0.1:$(cat "$WORK/port")"

{
  echo "Lksp_Navigate ( \"$SITE/form.html\" )"
  for i in $(seq 1 50); do echo "Lksp_InputText ( \"big\" ; \"f$i\" ; \"value $i\" )"; done
  echo 'Lksp_Button ( "big" ; "send" )'
  echo 'Exit Script [ Result: PatternCount ( Lksp_GetHTMLItem ( "pre" ; 2 ; 1 ) ; "=value+" ) ]'
} >"$WORK/fill.lks"

# One run to check the script works: all 50 values reached the server.
[[ $("$BIN/larkspur" run "$WORK/fill.lks") == 50 ]] || { echo "the form did not arrive whole" >&2; exit 1; }

start=$(date +%s%N)
for _ in $(seq 1 "$RUNS"); do "$BIN/larkspur" run "$WORK/fill.lks" >/dev/null; done
end=$(date +%s%N)
echo "fill 50 fields and submit, whole larkspur run: $(( (end - start) / RUNS / 1000 )) us per run ($RUNS runs)"
