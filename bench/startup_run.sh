#!/bin/bash
# The whole-process cost of starting larkspur: `larkspur call Lksp_Version`, and "start, open a
# small local page, read a paragraph, quit". Prints the libraries loaded and the symbol
# relocations (LD_DEBUG), perf stat's task clock and hyperfine's wall time.
# Usage: bench/startup_run.sh BUILD_BIN_DIR [RUNS]   (needs hyperfine; perf stat if it works)
set -euo pipefail
BIN=$1
RUNS=${2:-300}
WORK=$(mktemp -d /tmp/larkspur-startup-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME=$WORK/config
cat >"$WORK/small.html" <<'EOF'
<!DOCTYPE html><html><head><title>Small</title></head><body><h1>Hello</h1>
<p>A small paragraph.</p></body></html>
EOF
version=("$BIN/larkspur" call Lksp_Version)
page=("$BIN/larkspur" eval "Lksp_Navigate ( \"file://$WORK/small.html\" ) & Lksp_GetHTMLItem ( \"p\" ; 0 ; 1 )")
[[ $("${version[@]}") == "BATA 1" ]] || { echo "Lksp_Version did not answer" >&2; exit 1; }
[[ $("${page[@]}") == "A small paragraph." ]] || { echo "the page did not read" >&2; exit 1; }

for name in version page; do
  declare -n command=$name
  libraries=$(LD_DEBUG=files "${command[@]}" 2>&1 >/dev/null | grep -c 'file=.*generating link map')
  relocations=$(LD_DEBUG=statistics "${command[@]}" 2>&1 >/dev/null |
    sed -n 's/.*final number of relocations: *//p')
  echo "$name: $libraries libraries loaded, $relocations relocations"
  if perf stat -r 2 true >/dev/null 2>&1; then
    perf stat -r "$RUNS" "${command[@]}" 2>&1 >/dev/null | grep -E 'task-clock|elapsed'
  fi
done
hyperfine -N -w 20 -r "$RUNS" "${version[*]@Q}" "${page[*]@Q}" 2>&1 | grep -E 'Benchmark|Time'
