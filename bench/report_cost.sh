#!/bin/bash
# What a report costs: whole `larkspur run` processes of W1 (fill 50 fields and submit the form
# to the loopback test site, then read the echo), without a report, with --report, and with
# --report and LARKSPUR_REPORT_PICTURES=errors, timed by process_runs in turns so that the
# machine's load falls on all three alike. The engine is LARKSPUR_BROWSER's (embedded by default).
#   bench/report_cost.sh BUILD_BIN_DIR [RUNS] [TURNS]
set -euo pipefail
BIN=$(cd "$1" && pwd)
RUNS=${2:-11}
TURNS=${3:-3}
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

# One run of each kind to check it works: all 50 values reached the server, the report is whole.
[[ $("$BIN/larkspur" run "$WORK/fill.lks") == 50 ]] || { echo "the form did not arrive whole" >&2; exit 1; }
[[ $("$BIN/larkspur" run --report "$WORK/r.html" "$WORK/fill.lks") == 50 ]]
grep -q '</html>' "$WORK/r.html"
echo "engine ${LARKSPUR_BROWSER:-embedded}; report: $(wc -c <"$WORK/r.html") bytes," \
  "$(grep -o 'data:image/jpeg' "$WORK/r.html" | wc -l) pictures, $(grep -o 'data-markup=' "$WORK/r.html" | wc -l) markup snapshots"

# The median wall time and CPU time of RUNS runs: "ms cpu_ms".
times() { "$BIN/process_runs" "$RUNS" 1 "$@" | sed -E 's/.*"ms":([0-9.]+).*"cpu_ms":([0-9.]+).*/\1 \2/'; }
for turn in $(seq "$TURNS"); do
  plain=$(times "$BIN/larkspur" run "$WORK/fill.lks")
  report=$(times "$BIN/larkspur" run --report "$WORK/r.html" "$WORK/fill.lks")
  errors=$(LARKSPUR_REPORT_PICTURES=errors times "$BIN/larkspur" run --report "$WORK/r.html" \
    "$WORK/fill.lks")
  awk -v t="$turn" -v p="$plain" -v r="$report" -v e="$errors" 'BEGIN {
    split(p, P, " "); split(r, R, " "); split(e, E, " ")
    printf "turn %d: without %.1f ms (CPU %.1f), --report %.1f ms (%.2fx; CPU %.1f, %.2fx), pictures at errors only %.1f ms (%.2fx; CPU %.2fx)\n",
      t, P[1], P[2], R[1], R[1] / P[1], R[2], R[2] / P[2], E[1], E[1] / P[1], E[2] / P[2] }'
done
