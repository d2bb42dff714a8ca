#!/bin/bash
# The data file as a user meets it: `larkspur data`, a script killed half-way through (every
# committed record whole, nothing half-written), and two processes appending at once.
set -euo pipefail
BIN=$1
WORK=$(mktemp -d)
CHILDREN=()
cleanup() {
  for pid in "${CHILDREN[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
export LARKSPUR_DATA=$WORK/records.db
fail() {
  echo "$*" >&2
  exit 1
}

# create, import, export, show.
"$BIN/larkspur" data create Notes Title Body
printf 'Title,Body\r\nfirst,"two\r\nlines"\r\nsecond,"a ""quote"""\r\n' >"$WORK/notes.csv"
"$BIN/larkspur" data import Notes "$WORK/notes.csv" 2>/dev/null
"$BIN/larkspur" data export Notes "$WORK/back.csv"
cmp "$WORK/notes.csv" "$WORK/back.csv" || fail "the export differs from the import"
[[ $(stat -c %a "$LARKSPUR_DATA") == 600 && $(stat -c %a "$WORK/back.csv") == 600 ]] ||
  fail "the data file or the export is readable by others"
[[ $("$BIN/larkspur" data show) == "Notes (2 records): Title Body" ]] || fail "data show"
code=0
"$BIN/larkspur" data import Notes "$WORK/missing.csv" 2>"$WORK/err" || code=$?
[[ $code == 1 ]] && grep -q "missing.csv" "$WORK/err" || fail "a missing import file: $code"
code=0
"$BIN/larkspur" --data= data show 2>/dev/null || code=$?
[[ $code == 2 ]] || fail "data without a data file exits $code"

# A script killed half-way: the records it committed are whole, the one it was editing is not
# there at all.
"$BIN/larkspur" data create Log N Text
cat >"$WORK/slow.lks" <<'LKS'
Go to Layout [ Log ]
Set Variable [ $i ; 0 ]
Loop
  Set Variable [ $i ; $i + 1 ]
  New Record/Request
  Set Field [ Log::N ; $i ]
  Set Field [ Log::Text ; "record " & $i ]
  Commit Records/Requests
  New Record/Request
  Set Field [ Log::N ; -$i ]
  Pause/Resume Script [ Duration (seconds): 0.01 ]
  Delete Record/Request
End Loop
LKS
"$BIN/larkspur" run "$WORK/slow.lks" &
pid=$!
CHILDREN+=("$pid")
for _ in $(seq 200); do
  count=$(sqlite3 "$LARKSPUR_DATA" "SELECT count(*) FROM Log" 2>/dev/null || echo 0)
  ((count >= 20)) && break
  sleep 0.05
done
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
[[ $(sqlite3 "$LARKSPUR_DATA" "PRAGMA integrity_check") == ok ]] || fail "the data file is damaged"
rows=$(sqlite3 "$LARKSPUR_DATA" "SELECT count(*) FROM Log")
((rows >= 20)) || fail "only $rows committed records survived"
bad=$(sqlite3 "$LARKSPUR_DATA" "SELECT count(*) FROM Log WHERE N < 0 OR Text IS NOT 'record ' || N")
[[ $bad == 0 ]] || fail "$bad records are half-written or uncommitted"

# Two processes appending at once lose nothing.
cat >"$WORK/append.lks" <<'LKS'
Go to Layout [ Log ]
Set Variable [ $i ; 0 ]
Loop
  Exit Loop If [ $i >= 500 ]
  Set Variable [ $i ; $i + 1 ]
  New Record/Request
  Set Field [ Log::N ; 1000000 + $i ]
  Set Field [ Log::Text ; "record " & ( 1000000 + $i ) ]
  Commit Records/Requests
End Loop
LKS
"$BIN/larkspur" run "$WORK/append.lks" &
first=$!
"$BIN/larkspur" run "$WORK/append.lks" &
second=$!
wait "$first" || fail "the first appending process failed"
wait "$second" || fail "the second appending process failed"
added=$(sqlite3 "$LARKSPUR_DATA" "SELECT count(*) FROM Log WHERE N > 1000000")
[[ $added == 1000 ]] || fail "two processes appending kept $added of 1000 records"
