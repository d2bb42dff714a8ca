#!/bin/bash
# The attaching commands of docs/chromium.md, run as the page writes them (on a free port in
# place of 9222, with a home folder of the test's own): they start a headless Chromium as any
# user, root included, and read the page it opened.
set -euo pipefail
BIN=$1
SRC=$2
WORK=$(mktemp -d)
export HOME=$WORK XDG_CONFIG_HOME=$WORK/config PATH=$BIN:$PATH
unset LARKSPUR_BROWSER LARKSPUR_CDP_ENDPOINT DISPLAY WAYLAND_DISPLAY
GROUP=
end() {
  if [[ -n $GROUP ]]; then
    kill -- "-$GROUP" 2>/dev/null || true
    for _ in $(seq 100); do
      kill -0 -- "-$GROUP" 2>/dev/null || break
      sleep 0.05
    done
  fi
  rm -rf "$WORK"
}
trap end EXIT

# The first sh block of the section, with a port nobody listens on.
sed -n '/^## Attaching to your own browser/,/^## /p' "$SRC/docs/chromium.md" |
  sed -n '/^```sh$/,/^```$/p' | sed '1d;$d' >"$WORK/block.sh"
grep -q 'remote-debugging-port=9222' "$WORK/block.sh"
port=
for candidate in $(shuf -i 20000-60000 -n 20); do
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
    port=$candidate
    break
  fi
done
sed -i "s/9222/$port/g" "$WORK/block.sh"

# In a process group of its own, so that whatever the block leaves running ends with the test.
setsid bash "$WORK/block.sh" >"$WORK/out.txt" 2>"$WORK/err.txt" &
GROUP=$!
status=0
wait "$GROUP" || status=$?
if [[ $status -ne 0 || $(cat "$WORK/out.txt") != "Opened by me" ]]; then
  echo "the commands of docs/chromium.md exited $status and printed:" >&2
  cat "$WORK/out.txt" "$WORK/err.txt" >&2
  exit 1
fi
