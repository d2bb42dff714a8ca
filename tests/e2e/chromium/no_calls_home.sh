#!/bin/bash
# The browser the engine starts makes no request a script did not ask for: behind a logging proxy
# (tinyproxy on a free loopback port, refusing every address so that nothing leaves the machine),
# a run that loads a page of the loopback site and waits makes no request through it, while a page
# the script asks for beyond loopback goes through it (so the proxy is in use).
SITE_ROOT="$(dirname "$0")/pages"
source "$(dirname "$0")/../example_site.bash" "$1" "$2"
command -v tinyproxy >/dev/null || { echo "tinyproxy is not installed (scripts/install-deps.sh)" >&2; exit 1; }

PROXY_PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
: >"$WORK/proxy-filter"  # empty, and denied by default: every address is refused
cat >"$WORK/tinyproxy.conf" <<CONF
Port $PROXY_PORT
Listen 127.0.0.1
Timeout 10
LogFile "$WORK/proxy.log"
LogLevel Connect
MaxClients 50
Filter "$WORK/proxy-filter"
FilterDefaultDeny Yes
CONF
tinyproxy -d -c "$WORK/tinyproxy.conf" >"$WORK/proxy.out" 2>&1 &
PROXY=$!
trap 'kill "$PROXY" 2>/dev/null; wait "$PROXY" 2>/dev/null; stop_site' EXIT
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$PROXY_PORT") 2>/dev/null && break
  sleep 0.05
done
# The browser takes its proxy from these, as on a desktop without settings of its own; loopback
# addresses go around it.
export http_proxy=http://127.0.0.1:$PROXY_PORT https_proxy=http://127.0.0.1:$PROXY_PORT
export all_proxy=http://127.0.0.1:$PROXY_PORT no_proxy=

requests() { grep -c ': Request (' "$WORK/proxy.log" 2>/dev/null || true; }
# The checks of a browser on its own come within seconds of its start.
expect_eval 'Lksp_Navigate ( "@SITE/landed.html?quiet" ) & Lksp_GetHTMLItem ( "p" ; 0 ; 1 ) &
  Lksp_ExecScript ( "new Promise((done) => setTimeout(() => done(\"\"), 6000))" )' "quiet"
if [[ $(requests) != 0 ]]; then
  echo "the browser made requests nobody asked for:" >&2
  grep ': Request (' "$WORK/proxy.log" >&2
  exit 1
fi
expect_eval 'Lksp_Navigate ( "http://asked-for.example/" ) & Lksp_GetURL' "http://asked-for.example/"
grep -q 'Request (.*): GET http://asked-for.example/' "$WORK/proxy.log" ||
  { echo "the page asked for did not go through the proxy" >&2; cat "$WORK/proxy.log" >&2; exit 1; }
