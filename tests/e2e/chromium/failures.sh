#!/bin/bash
# Failures on the Chromium engine: a download the page starts is refused with a debug line, a page
# that never ends is given up after LARKSPUR_WAIT_LIMIT, a script that never ends is stopped (the
# page goes on), and when the browser is killed the functions end quietly and the next
# Lksp_Navigate starts a new one. Nothing is left behind.
SITE_ROOT="$(dirname "$0")/pages"
source "$(dirname "$0")/../example_site.bash" "$1" "$2"
# The limit ends the page that never ends; it bounds every DevTools command too (the start of the
# browser that replaces the killed one among them), so it leaves room for a loaded machine.
export LARKSPUR_WAIT_LIMIT=10 TMPDIR=$WORK

sed -e "s|http://127.0.0.1:8080|$SITE|g" "$(dirname "$0")/failures.lks" >"$WORK/failures.lks"
"$BIN/larkspur" run "$WORK/failures.lks" >"$WORK/failures.lks.out" 2>"$WORK/err" &
HOST=$!
# However long the steps before take: the kill must come during the pause, never before it.
until grep -q "Ready to be killed" "$WORK/failures.lks.out"; do
  kill -0 "$HOST" 2>/dev/null || { cat "$WORK/failures.lks.out" "$WORK/err" >&2; exit 1; }
  sleep 0.05
done
# The browser the host started: its child. Killed as a crash would end it.
browser=$(pgrep -P "$HOST" | head -1)
[[ -n $browser ]] || { echo "no browser under the host" >&2; exit 1; }
kill -KILL "$browser"
wait "$HOST" || { cat "$WORK/failures.lks.out" "$WORK/err" >&2; exit 1; }

expect_line failures.lks "After the download link: $SITE/download.html"
expect_line failures.lks "A page that never ends: []"
expect_line failures.lks "The next page: after-stall"
expect_line failures.lks "An endless script: after the endless script"
expect_line failures.lks "An endless onload: after the endless onload"
[[ $(grep -c "held its thread for [0-9]* s without end: it was stopped" "$LARKSPUR_DEBUG_LOG") -ge 2 ]] || {
  echo "no debug line for each endless script" >&2
  exit 1
}
expect_line failures.lks "Once it is gone: []"
expect_line failures.lks "After Lksp_Navigate: recovered"
grep -q "download the page started was refused" "$LARKSPUR_DEBUG_LOG" || {
  echo "no debug line for the refused download" >&2
  exit 1
}
# No browser and no profile left once the host is gone.
if compgen -G "$WORK/larkspur-chromium-*" >/dev/null; then
  echo "a browser profile was left behind" >&2
  exit 1
fi
# Nor what the browser keeps beside its profile (the folder of its singleton socket).
if compgen -G "$WORK/org.chromium.*" >/dev/null; then
  echo "a browser's temporary folder was left behind:" $WORK/org.chromium.* >&2
  exit 1
fi
if pgrep -f -- "--user-data-dir=$WORK/" >/dev/null; then
  echo "a browser process was left behind" >&2
  exit 1
fi
