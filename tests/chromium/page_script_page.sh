#!/bin/bash
# The Chromium engine's page helpers (engines/chromium/page_script.js) tested in a page of their
# own, without the engine: a headless Chromium loads page_script_page.html, which installs them
# twice, calls their operations and lists what each gave. Skipped (77) without a Chromium.
#   page_script_page.sh SOURCE_DIR
set -euo pipefail
SRC=$1
CHROMIUM=${LARKSPUR_CHROMIUM:-$(command -v chromium || true)}
[[ -n $CHROMIUM && -x $CHROMIUM ]] || { echo "no Chromium: skipped"; exit 77; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cp "$SRC/engines/chromium/page_script.js" "$SRC/tests/chromium/page_script_page.html" "$WORK/"
sandbox=()
[[ $(id -u) == 0 ]] && sandbox=(--no-sandbox)
timeout 60 "$CHROMIUM" --headless --disable-gpu --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$WORK/profile" "${sandbox[@]}" \
  --allow-file-access-from-files --virtual-time-budget=5000 \
  --dump-dom "file://$WORK/page_script_page.html" 2>/dev/null >"$WORK/dom.html"
got=$(sed -n '/<pre id="out">/,/<\/pre>/p' "$WORK/dom.html" | sed -e 's/<pre id="out">//' -e 's/<\/pre>.*//' \
        -e 's/&quot;/"/g' -e 's/&amp;/\&/g' -e 's/&lt;/</g' -e 's/&gt;/>/g')
expected='own helpers despite an element of that name: true
same element, same handle: true
kinds of the form controls: "iiiosb"
names: [["a","q"]]
a value set is read back: "two"
no change, the same counter: true
a change of the tree moves the counter: true
a password is marked secret: true
checked: true
selectedIndex: 1
a form action shadowed by a control: true
visible: [false,true]
a selector that does not parse: "SyntaxError"
query all: "iiiob"
outerHTML of the root cannot be set: "NoModificationAllowedError"
a released handle is stale: "larkspur: stale handle"
an unknown property: "larkspur: no such property"
DONE'
if [[ $got != "$expected" ]]; then
  diff <(echo "$expected") <(echo "$got") || true
  exit 1
fi
