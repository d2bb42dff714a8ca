#!/bin/bash
# Runs Larkspur (whole `larkspur run` processes) and the peers of the shared peer harness on the
# same loopback pages in the same run, then prints the medians side by side with the ratios.
#
#   bench/peers_side_by_side.sh [BUILD_BIN_DIR]         (default: build/bin)
#
# Settings (environment):
#   PEERS       peers besides Larkspur: jsdom happy-dom (default), playwright, larkspur-chromium
#               (Larkspur's scripts on the Chromium engine); CHROMIUM names the binary the
#               Playwright peer starts (the harness's default is Debian's launcher script)
#   WORKLOADS   W1 W2 W3 W4 W5 (default: all); Larkspur also runs F0 and R (larkspur_peer.js)
#   RUNS        timed runs per workload (default 5), MANY_N divs of /many (default 10000)
#   PEERS_DIR   a copy of the harness with its node_modules; made from PEERS_SRC (default: the
#               shared/peers folder beside the repository) with npm ci when it has none
#   OUT         where the JSON lines go (default: a temporary file, removed at the end)
#   STAT        median (default) or min: which run of each workload the table shows
#   BASELINE_BIN  the bin folder of another Larkspur build (an older commit), run as the peer
#               "larkspur-baseline" to show what a change gained
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
BIN=$(cd "${1:-$top/build/bin}" && pwd)
PEERS=${PEERS-jsdom happy-dom}
WORKLOADS=${WORKLOADS:-W1 W2 W3 W4 W5}
export RUNS=${RUNS:-5} MANY_N=${MANY_N:-10000}
export PEERS_DIR=${PEERS_DIR:-${TMPDIR:-/tmp}/larkspur-peers}
PEERS_SRC=${PEERS_SRC:-$top/../shared/peers}

for program in larkspur process_runs; do
  [[ -x $BIN/$program ]] || { echo "missing $BIN/$program: build it first" >&2; exit 1; }
done
if [[ -n ${BASELINE_BIN:-} ]]; then
  [[ -x $BASELINE_BIN/larkspur ]] || { echo "missing $BASELINE_BIN/larkspur" >&2; exit 1; }
  PEERS="larkspur-baseline $PEERS"
fi
if [[ ! -d $PEERS_DIR/node_modules ]]; then
  [[ -f $PEERS_SRC/server.js ]] || { echo "no peer harness at $PEERS_SRC (set PEERS_SRC)" >&2; exit 1; }
  mkdir -p "$PEERS_DIR"
  cp -r "$PEERS_SRC"/. "$PEERS_DIR"
  (cd "$PEERS_DIR" && npm ci --no-audit --no-fund >/dev/null)
fi

WORK=$(mktemp -d)
SERVER_PID=
cleanup() {
  [[ -n $SERVER_PID ]] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
OUT=${OUT:-$WORK/results.jsonl}
: >"$OUT"

node "$PEERS_DIR/server.js" 0 >"$WORK/server.out" &
SERVER_PID=$!
for _ in $(seq 100); do grep -q '^PORT=' "$WORK/server.out" && break; sleep 0.05; done
export BASE_URL="http://127.0.0.1:$(sed -n 's/^PORT=//p' "$WORK/server.out")"

# shellcheck disable=SC2086  # the workload list is meant to split into arguments
for peer in larkspur $PEERS; do
  case $peer in
    larkspur) command=(env LARKSPUR_BIN="$BIN" node "$top/bench/larkspur_peer.js" $WORKLOADS F0 R) ;;
    # The same scripts on the Chromium engine (each run a whole process, the browser's start in it).
    larkspur-chromium)
      command=(env LARKSPUR_BIN="$BIN" PEER_BROWSER=chromium PEER_NAME=larkspur-chromium
        node "$top/bench/larkspur_peer.js" $WORKLOADS) ;;
    # The baseline's own larkspur, timed by this build's process_runs.
    larkspur-baseline)
      command=(env LARKSPUR_BIN="$BASELINE_BIN" LARKSPUR_TIMER="$BIN/process_runs"
        PEER_NAME=larkspur-baseline node "$top/bench/larkspur_peer.js" $WORKLOADS) ;;
    jsdom) command=(node "$PEERS_DIR/peer-jsdom.js" $WORKLOADS) ;;
    happy-dom) command=(node "$PEERS_DIR/peer-happydom.js" $WORKLOADS) ;;
    playwright) command=(node "$PEERS_DIR/peer-playwright.js" $WORKLOADS) ;;
    *) echo "unknown peer $peer" >&2; exit 1 ;;
  esac
  echo "== $peer" >&2
  # A peer that fails leaves its line out; the others still make the table.
  (cd "$PEERS_DIR" && "${command[@]}") >>"$OUT" || echo "== $peer failed, left out" >&2
done

echo "RUNS=$RUNS MANY_N=$MANY_N, ${STAT:-median} of the runs in ms; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
node "$top/bench/peer_ratios.js" "$OUT"
