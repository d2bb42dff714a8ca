#!/bin/bash
# Attaching to a Chromium the user started with --remote-debugging-port, by its http:// and its
# ws:// address: Lksp_GetActive takes over the user's last page, Lksp_Navigate opens a page of
# its own, Lksp_ieQuit closes only that one, and the user's browser keeps running.
SITE_ROOT="$(dirname "$0")/pages"
source "$(dirname "$0")/../example_site.bash" "$1" "$2"

binary=${LARKSPUR_CHROMIUM:-}
[[ -z $binary && -x /usr/lib/chromium/chromium ]] && binary=/usr/lib/chromium/chromium
[[ -z $binary ]] && binary=$(command -v chromium || command -v chromium-browser || command -v google-chrome)
sandbox=()
[[ $(id -u) == 0 ]] && sandbox=(--no-sandbox)
# In a process group of its own, so that its end can wait for every process of it: the profile is
# removed only when none of them writes there any more.
setsid "$binary" --headless "${sandbox[@]}" --user-data-dir="$WORK/profile" --remote-debugging-port=0 \
  --no-first-run --disable-background-networking --disable-component-update --disable-sync \
  "$SITE/mine.html" >/dev/null 2>&1 &
USER_BROWSER=$!
end_user_browser() {
  kill -- "-$USER_BROWSER" 2>/dev/null || true
  wait "$USER_BROWSER" 2>/dev/null || true
  for _ in $(seq 100); do
    kill -0 -- "-$USER_BROWSER" 2>/dev/null || break
    sleep 0.05
  done
  stop_site
}
trap end_user_browser EXIT
for _ in $(seq 200); do
  [[ -s $WORK/profile/DevToolsActivePort ]] && break
  sleep 0.05
done
DEVTOOLS_PORT=$(sed -n 1p "$WORK/profile/DevToolsActivePort")
DEVTOOLS_PATH=$(sed -n 2p "$WORK/profile/DevToolsActivePort")

# The page targets of the user's browser, from its own list.
user_listing() {
  local line length=0
  exec 5<>"/dev/tcp/127.0.0.1/$DEVTOOLS_PORT"
  printf 'GET /json/list HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n' >&5
  while IFS= read -r -t 10 line <&5; do
    line=${line%$'\r'}
    [[ -z $line ]] && break
    [[ ${line,,} == content-length:* ]] && length=${line#*:}
  done
  timeout 10 head -c "$length" <&5 || true
  exec 5<&-
}
user_pages() { user_listing | grep -c '"type": "page"' || true; }

# The user's page is open (its title shows) before anything attaches. The list escapes the
# title's apostrophe as &#39;.
for _ in $(seq 400); do
  user_listing | grep -q '"title": "The user&#39;s page"' && break
  sleep 0.05
done

export LARKSPUR_CDP_ENDPOINT="http://127.0.0.1:$DEVTOOLS_PORT"
expect_eval 'Lksp_GetActive & Lksp_GetHTMLItem ( "h1" ; 0 ; 1 )' "Opened by the user"
[[ $(user_pages) == 1 ]] || { echo "the user's page is gone" >&2; exit 1; }

export LARKSPUR_CDP_ENDPOINT="ws://127.0.0.1:$DEVTOOLS_PORT$DEVTOOLS_PATH"
expect_eval 'Lksp_Navigate ( "@SITE/landed.html?mine" ) & Lksp_GetHTMLItem ( "p" ; 0 ; 1 ) & "|" &
  Lksp_ieQuit & Lksp_GetActive & Lksp_GetHTMLItem ( "h1" ; 0 ; 1 )' "mine|Opened by the user"
[[ $(user_pages) == 1 ]] || { echo "the engine's page was not closed, or the user's was" >&2; exit 1; }
# A worker of each kind runs in a page the engine opens there.
expect_eval 'Lksp_Navigate ( "@SITE/workers.html" ) & Lksp_WaitFor ( "hr" ; 10 ) & Lksp_GetHTMLItem ( "p" ; 0 ; 1 ) & ", " &
  Lksp_GetHTMLItem ( "p" ; 1 ; 1 ) & ", " & Lksp_GetHTMLItem ( "p" ; 2 ; 1 ) & Lksp_ieQuit' \
  "1dedicated answered, shared answered, service answered"
kill -0 "$USER_BROWSER" || { echo "the user's browser ended" >&2; exit 1; }

# A page of the user's whose elements are named like the engine's own (the helpers come after
# its document did): every element function still works in it.
exec 5<>"/dev/tcp/127.0.0.1/$DEVTOOLS_PORT"
printf 'PUT /json/new?%s HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n' "$SITE/clobbered.html" >&5
timeout 10 head -c 1 <&5 >/dev/null || true
exec 5<&-
for _ in $(seq 400); do
  user_listing | grep -q '"title": "Clobbered"' && break
  sleep 0.05
done
expect_eval 'Lksp_GetActive & Lksp_GetHTMLItem ( "h1" ; 0 ; 1 ) & " | " &
  Lksp_GetBySelector ( "#__larkspur" ; 0 ; 2 ) & " | " & Lksp_Submit ( "f" ) &
  Lksp_GetHTMLItem ( "pre" ; 2 ; 1 )' "Named like the engine's own | helpers | q=sent&action=a&method=m"

# The user's browser going away during a wait ends it at once (the connection's end is noticed
# between polls), as with a browser the engine started: no "not in time" after the whole wait.
(
  for _ in $(seq 400); do
    user_listing | grep -q '"title": "Landed"' && break
    sleep 0.05
  done
  kill -- "-$USER_BROWSER"
) &
started=$SECONDS
expect_eval 'Lksp_Navigate ( "@SITE/landed.html?waiting" ) & Lksp_WaitFor ( "#never" ; 30 )' ""
(( SECONDS - started < 15 )) || { echo "the wait outlived the browser" >&2; exit 1; }
grep -q "Lksp_WaitFor: the browser window was closed, or the browser ended" "$LARKSPUR_DEBUG_LOG" || {
  echo "no disconnection reported by Lksp_WaitFor" >&2
  exit 1
}
