# Shared by the end-to-end scripts: starts the example site on a free loopback port, copies an
# example script with the site's address (and its temporary paths) put in, runs it through
# `larkspur run`, and stops the site when the script ends.
#
# Usage in a scenario:  source "$(dirname "$0")/example_site.bash" "$1" "$2"
# SITE_ROOT, when set before, serves another folder; every request the site receives is
# appended to $WORK/requests.log.
set -euo pipefail

BIN=$1
SRC=$2
WORK=$(mktemp -d)
export XDG_CONFIG_HOME=$WORK/config
export LARKSPUR_DEBUG_LOG=$WORK/debug.log
SITE_PID=

stop_site() {
  if [[ -n $SITE_PID ]]; then
    kill "$SITE_PID" 2>/dev/null || true
    wait "$SITE_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap stop_site EXIT

"$BIN/larkspur-test-site" --root "${SITE_ROOT:-$SRC/examples/site}" --port-file "$WORK/port" \
  --log "$WORK/requests.log" >/dev/null &
SITE_PID=$!
for _ in $(seq 200); do
  [[ -s $WORK/port ]] && break
  sleep 0.05
done
PORT=$(cat "$WORK/port")
SITE="http://127.0.0.1:$PORT"

# Runs examples/NAME with the site's address and a temporary folder in place of its defaults;
# its output goes to $WORK/NAME.out.
run_example() {
  local name=$1
  sed -e "s|http://127.0.0.1:8080|$SITE|g" -e "s|/tmp/larkspur-|$WORK/|g" \
    "$SRC/examples/$name" >"$WORK/$name"
  if ! "$BIN/larkspur" run "$WORK/$name" >"$WORK/$name.out" 2>"$WORK/$name.err"; then
    echo "larkspur run $name failed:" >&2
    cat "$WORK/$name.out" "$WORK/$name.err" >&2
    exit 1
  fi
}

# Fails unless the output of example NAME holds LINE as a whole line.
expect_line() {
  local name=$1 line=$2
  if ! grep -qxF -- "$line" "$WORK/$name.out"; then
    echo "expected the line: $line" >&2
    echo "in the output of $name:" >&2
    cat "$WORK/$name.out" >&2
    exit 1
  fi
}

# Evaluates a calculation through `larkspur eval` (with $SITE in place of @SITE) and fails
# unless it prints EXPECTED and exits with STATUS (0 by default; 1 when a function of it
# returned an error code).
expect_eval() {
  local calculation=${1//@SITE/$SITE} expected=$2 status=${3:-0} printed code=0
  printed=$("$BIN/larkspur" eval "$calculation" 2>"$WORK/eval.err") || code=$?
  if [[ $code != "$status" ]]; then
    echo "larkspur eval exited with $code, not $status: $calculation" >&2
    cat "$WORK/eval.err" >&2
    exit 1
  fi
  if [[ $printed != "$expected" ]]; then
    echo "larkspur eval $calculation" >&2
    echo "printed:  $printed" >&2
    echo "expected: $expected" >&2
    cat "$WORK/eval.err" >&2
    exit 1
  fi
}

# Fails unless the site received exactly COUNT requests whose request line starts with START.
expect_requests() {
  local start=$1 count=$2 seen
  seen=$(grep -c -- "^$start" "$WORK/requests.log" || true)
  if [[ $seen != "$count" ]]; then
    echo "expected $count requests starting with '$start', the site received $seen" >&2
    exit 1
  fi
}
