#!/bin/bash
# Soaks and kills against whole larkspur processes: memory over a million calls and over 20,000
# navigations, concurrent first starts, starts and downloads killed on the way.
# Usage: bench/reliability_soak.sh BUILD_BIN_DIR [quick]
# "quick" runs a tenth of each (for a check that the script works).
set -euo pipefail
BIN=$1
SCALE=1
[[ ${2:-} == quick ]] && SCALE=10
WORK=$(mktemp -d /tmp/larkspur-soak-XXXXXX)
SITE_PID=
cleanup() {
  [[ -n $SITE_PID ]] && kill "$SITE_PID" 2>/dev/null && wait "$SITE_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$WORK/config

# The most memory a whole `larkspur run` of the script takes, in KiB, into $rss; the run must
# succeed and print nothing on standard error.
max_rss() {
  /usr/bin/time -o "$WORK/rss" -f %M "$BIN/larkspur" run "$1" >/dev/null 2>"$WORK/errors" ||
    { cat "$WORK/errors" >&2; echo "the script $1 failed" >&2; exit 1; }
  [[ -s $WORK/errors ]] && { cat "$WORK/errors" >&2; exit 1; }
  rss=$(cat "$WORK/rss")
}

cat >"$WORK/page.html" <<'EOF'
<!DOCTYPE html><html><body><form name="f"><input name="user" value="x">
<input type="checkbox" name="agree"><select name="s"><option>a<option>b</select></form>
<p id="p">A paragraph with <b>bold</b> text.</p><img src="pic.png" name="pic"></body></html>
EOF

# A script that makes `calls` plug-in calls (ten per loop round) on the page.
calls_script() {
  cat <<EOF
Lksp_Navigate ( "file://$WORK/page.html" )
Set Variable [ \$i ; Value: 0 ]
Loop
  Lksp_InputText ( "f" ; "user" ; "value " & \$i )
  Lksp_Boolean ( "agree" ; 0 ; Mod ( \$i ; 2 ) )
  Lksp_SelectBox ( "s" ; Mod ( \$i ; 2 ) ; 1 )
  Lksp_GetHTMLItem ( "p" ; 0 ; 0 )
  Lksp_GetHTMLItem ( "p" ; 0 ; 1 )
  Lksp_GetInputTagText ( "f" ; "user" )
  Lksp_GetImgProp ( 0 ; 0 )
  Lksp_GetItemNumByKeyword ( "p" ; "bold" ; 1 )
  Lksp_GetURL
  XMpl_FormatNumber ( "(###) ###-####" ; \$i + 1 )
  Set Variable [ \$i ; Value: \$i + 1 ]
  Exit Loop If [ \$i ≥ $(($1 / 10)) ]
End Loop
EOF
}

# A script that navigates `count` times, reading the page each time.
navigations_script() {
  cat <<EOF
Set Variable [ \$i ; Value: 0 ]
Loop
  Lksp_Navigate ( "file://$WORK/page.html?" & \$i )
  Lksp_GetHTMLItem ( "p" ; 0 ; 1 )
  Set Variable [ \$i ; Value: \$i + 1 ]
  Exit Loop If [ \$i ≥ $1 ]
End Loop
EOF
}

echo "== memory over many calls (most resident memory of the whole process)"
for calls in $((100000 / SCALE)) $((1000000 / SCALE)); do
  calls_script "$calls" >"$WORK/calls.lks"
  start=$(date +%s%N)
  max_rss "$WORK/calls.lks"
  end=$(date +%s%N)
  echo "$calls calls: $rss KiB, $(((end - start) / 1000000)) ms"
done
for count in $((2000 / SCALE)) $((20000 / SCALE)); do
  navigations_script "$count" >"$WORK/nav.lks"
  max_rss "$WORK/nav.lks"
  echo "$count navigations: $rss KiB"
done

echo "== concurrent first starts, each round with a new store"
rounds=$((200 / SCALE))
refused=0
for round in $(seq 1 "$rounds"); do
  export XDG_CONFIG_HOME=$WORK/first-$round
  pids=()
  for _ in $(seq 1 50); do
    "$BIN/larkspur" call Lksp_Version >"$WORK/out.$round.${#pids[@]}" 2>&1 &
    pids+=($!)
  done
  for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || true
    grep -qx "BATA 1" "$WORK/out.$round.$i" || refused=$((refused + 1))
  done
  rm -f "$WORK"/out.*
done
echo "$((rounds * 50)) starts (50 at a time): $refused refused"

echo "== first starts killed at 0-25 ms, then a normal start"
kills=$((200 / SCALE))
broken=0
for k in $(seq 1 "$kills"); do
  export XDG_CONFIG_HOME=$WORK/killed-$k
  "$BIN/larkspur" call Lksp_Version >/dev/null 2>&1 &
  pid=$!
  sleep "0.0$(printf %02d $((RANDOM % 26)))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [[ $("$BIN/larkspur" call Lksp_Version 2>&1) == "BATA 1" ]] || broken=$((broken + 1))
done
echo "$kills killed starts: $broken stores refused the next start"

echo "== downloads of 200 MB killed on the way"
export XDG_CONFIG_HOME=$WORK/config
mkdir -p "$WORK/site" "$WORK/downloads"
"$BIN/larkspur-test-site" --root "$WORK/site" --port-file "$WORK/port" >/dev/null &
SITE_PID=$!
for _ in $(seq 200); do [[ -s $WORK/port ]] && break; sleep 0.05; done
big="http://127.0.0.1:$(cat "$WORK/port")/big?bytes=209715200"
kills=$((20 / SCALE))
[[ $kills -lt 2 ]] && kills=2
left=0
partial=0
for k in $(seq 1 "$kills"); do
  LARKSPUR_MAX_PAGE_BYTES=300000000 "$BIN/larkspur" eval \
    "Lksp_URLDownloadToFile ( \"$big\" ; \"$WORK/downloads/big.bin\" )" >/dev/null 2>&1 &
  pid=$!
  sleep "0.$(printf %02d $((RANDOM % 15 + 2)))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # A download that ended before the kill leaves the whole file; a killed one leaves nothing.
  for entry in "$WORK/downloads"/* "$WORK/downloads"/.[!.]*; do
    [[ -e $entry ]] || continue
    if [[ $entry == "$WORK/downloads/big.bin" && $(stat -c %s "$entry") == 209715200 ]]; then
      rm "$entry"
    elif [[ $entry == "$WORK/downloads/big.bin" ]]; then
      partial=$((partial + 1)) && rm "$entry"
    else
      left=$((left + $(stat -c %s "$entry"))) && rm -rf "$entry"
    fi
  done
done
echo "$kills killed downloads: $left bytes left beside the target, $partial partial targets"
# And one that ends: the file is whole.
LARKSPUR_MAX_PAGE_BYTES=300000000 "$BIN/larkspur" eval \
  "Lksp_URLDownloadToFile ( \"$big\" ; \"$WORK/downloads/big.bin\" )" >/dev/null
echo "a download left to end: $(stat -c %s "$WORK/downloads/big.bin") bytes," \
  "$(find "$WORK/downloads" -mindepth 1 | wc -l) file in the folder"
