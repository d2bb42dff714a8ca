#!/bin/bash
# Debian's tinyproxy, started here on loopback: pages go through LARKSPUR_PROXY and through
# http_proxy, no_proxy and loopback go direct, and a proxy that asks for credentials is answered
# with those of LARKSPUR_PROXY (and refuses a request without them). The proxy's log shows what
# went through it.
source "$(dirname "$0")/example_site.bash" "$1" "$2"
# A name of this machine that is not loopback by its spelling (loopback names and addresses never
# go through a proxy) but reaches the site on 127.0.0.1.
HOST=$(hostname)
if ! getent hosts "$HOST" | grep -q '^127\.'; then
  echo "this machine's name ($HOST) does not resolve to loopback: no proxied address to use" >&2
  exit 77
fi
PROXY_PIDS=()
stop_proxies() {
  for pid in "${PROXY_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  stop_site
}
trap stop_proxies EXIT
# Only this machine's name may be reached through the proxies (the browser's own requests, were
# there any, are refused there rather than sent on).
printf '^%s$\n' "$HOST" >"$WORK/allowed"

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
# start_proxy NAME [USER PASSWORD]: tinyproxy on a free loopback port; sets PROXY_PORT.
start_proxy() {
  local name=$1 attempt
  for attempt in 1 2 3; do
    PROXY_PORT=$(free_port)
    {
      printf 'Port %s\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\n' "$PROXY_PORT"
      printf 'LogFile "%s"\nLogLevel Info\n' "$WORK/$name.log"
      printf 'Filter "%s"\nFilterURLs Off\nFilterExtended On\nFilterDefaultDeny Yes\n' "$WORK/allowed"
      [[ $# -ge 3 ]] && printf 'BasicAuth %s %s\n' "$2" "$3"
    } >"$WORK/$name.conf"
    tinyproxy -d -c "$WORK/$name.conf" >/dev/null 2>&1 &
    PROXY_PIDS+=($!)
    for _ in $(seq 100); do
      grep -q 'Accepting connections' "$WORK/$name.log" 2>/dev/null && return 0
      sleep 0.05
    done
  done
  echo "tinyproxy did not start" >&2
  exit 1
}
start_proxy open
OPEN=127.0.0.1:$PROXY_PORT
start_proxy guarded visitor 'pr0xy-s3cret'
GUARDED=127.0.0.1:$PROXY_PORT

# title ADDRESS [SETTING=VALUE...]: the title a fresh process shows at ADDRESS.
title() {
  local address=$1
  shift
  env "$@" "$BIN/larkspur" eval "Lksp_Navigate ( \"$address\" ) & Lksp_GetTitle"
}
# expect CASE TITLE PROXY_LOG SEEN [SETTING=VALUE...]: the page /index.html?CASE through the
# machine's name shows TITLE, and the proxy's log names the request (SEEN yes) or not (no).
expect() {
  local case=$1 want=$2 log=$3 seen=$4 got
  shift 4
  got=$(title "http://$HOST:$PORT/index.html?$case" "$@")
  if [[ $got != "$want" ]]; then
    echo "$case: the page showed '$got', not '$want'" >&2
    cat "$LARKSPUR_DEBUG_LOG" >&2
    exit 1
  fi
  if grep -q "GET http://$HOST:$PORT/index.html?$case " "$WORK/$log.log"; then
    [[ $seen == yes ]] || { echo "$case went through the proxy" >&2; exit 1; }
  else
    [[ $seen == no ]] || { echo "$case did not go through the proxy" >&2; exit 1; }
  fi
}
TITLE="Larkspur examples"
expect through-setting "$TITLE" open yes LARKSPUR_PROXY=http://$OPEN
expect through-variable "$TITLE" open yes http_proxy=http://$OPEN
expect bypassed "$TITLE" open no LARKSPUR_PROXY=http://$OPEN no_proxy=other.example,$HOST
# Loopback by its address: never through the proxy.
got=$(title "$SITE/index.html?loopback" LARKSPUR_PROXY=http://$OPEN)
[[ $got == "$TITLE" ]] || { echo "loopback showed '$got'" >&2; exit 1; }
if grep -q "index.html?loopback" "$WORK/open.log"; then
  echo "a loopback address went through the proxy" >&2
  exit 1
fi
expect answered "$TITLE" guarded yes "LARKSPUR_PROXY=http://visitor:pr0xy-s3cret@$GUARDED"
got=$(title "http://$HOST:$PORT/index.html?unanswered" LARKSPUR_PROXY=http://$GUARDED)
[[ $got != "$TITLE" ]] || { echo "the guarded proxy let a request without credentials through" >&2; exit 1; }
if grep -q 'pr0xy-s3cret' "$LARKSPUR_DEBUG_LOG"; then
  echo "the proxy's password reached the debug log" >&2
  exit 1
fi
