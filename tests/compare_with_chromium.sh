#!/bin/bash
# Compares the embedded engine's document tree with Chromium's on the pages of tests/chromium/pages
# (or the pages given): the serialized DOM, body.innerText, and outerHTML, innerHTML and innerText
# of the element with id "t". With --html5lib, the pages are the html5lib tree-construction
# documents instead, loaded with script off. Needs Debian's chromium and a build folder
# (LARKSPUR_BUILD_DIR, default build/). Not in CI.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sandbox=()
if [ "${1:-}" = --html5lib ]; then
  shift
  mkdir "$work/pages"
  python3 "$source_dir/tests/chromium/html5lib_pages.py" \
    "${1:-$source_dir/tests/corpus/html5lib-tests}" "$work/pages"
  set -- "$work"/pages/*.html
  sandbox=(--sandbox)
fi
pages=("$@")
if [ ${#pages[@]} -eq 0 ]; then pages=("$source_dir"/tests/chromium/pages/*.html); fi

build=${LARKSPUR_BUILD_DIR:-$source_dir/build}
cmake --build "$build" --target dom_dump >/dev/null
"$build/bin/dom_dump" "${pages[@]}" > "$work/ours.jsonl"
python3 "$source_dir/tests/chromium/chromium_dump.py" "${sandbox[@]}" "${pages[@]}" > "$work/chromium.jsonl"
python3 "$source_dir/tests/chromium/compare.py" "$work/chromium.jsonl" "$work/ours.jsonl"
