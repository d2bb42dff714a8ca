#!/bin/bash
# The peer workloads on the Chromium engine attached to a browser that is already running (as a
# user's, reached through LARKSPUR_CDP_ENDPOINT over its WebSocket), against this build and,
# with BASELINE_BIN, an older one, in alternating rounds so that the machine's load falls on both.
#
#   BASELINE_BIN=/tmp/old/bin ROUNDS=2 RUNS=5 WORKLOADS="W1 W2 W3 W5" \
#     PEERS_DIR=/tmp/peers bench/attached_run.sh [BUILD_BIN_DIR]
#
# Each round is one bench/peers_side_by_side.sh (the baseline as the peer "larkspur-baseline"),
# the order of the two builds swapped from one round to the next.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
BIN=$(cd "${1:-$top/build/bin}" && pwd)
ROUNDS=${ROUNDS:-2}
export WORKLOADS=${WORKLOADS:-W1 W2 W3 W5}

binary=${LARKSPUR_CHROMIUM:-}
[[ -z $binary && -x /usr/lib/chromium/chromium ]] && binary=/usr/lib/chromium/chromium
[[ -z $binary ]] && binary=$(command -v chromium)
sandbox=()
[[ $(id -u) == 0 ]] && sandbox=(--no-sandbox)
WORK=$(mktemp -d)
chmod 700 "$WORK"
setsid "$binary" --headless "${sandbox[@]}" --user-data-dir="$WORK/profile" \
  --remote-debugging-port=0 --remote-debugging-address=127.0.0.1 --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync about:blank \
  >/dev/null 2>&1 &
BROWSER=$!
cleanup() {
  kill -- "-$BROWSER" 2>/dev/null || true
  wait "$BROWSER" 2>/dev/null || true
  for _ in $(seq 100); do
    kill -0 -- "-$BROWSER" 2>/dev/null || break
    sleep 0.05
  done
  rm -rf "$WORK"
}
trap cleanup EXIT
for _ in $(seq 200); do
  [[ -s $WORK/profile/DevToolsActivePort ]] && break
  sleep 0.05
done
export LARKSPUR_CDP_ENDPOINT="http://127.0.0.1:$(sed -n 1p "$WORK/profile/DevToolsActivePort")"
export PEER_BROWSER=chromium

for round in $(seq "$ROUNDS"); do
  echo "== round $round" >&2
  if [[ -z ${BASELINE_BIN:-} ]]; then
    PEERS="" "$top/bench/peers_side_by_side.sh" "$BIN"
  elif ((round % 2)); then
    PEERS="" BASELINE_BIN="$BASELINE_BIN" "$top/bench/peers_side_by_side.sh" "$BIN"
  else
    # The baseline first: it runs as "larkspur", this build as "larkspur-baseline".
    echo "(this round: larkspur = the baseline, larkspur-baseline = this build)"
    PEERS="" BASELINE_BIN="$BIN" "$top/bench/peers_side_by_side.sh" "$BASELINE_BIN"
  fi
done
