#!/bin/bash
# Lksp_Screenshot through `larkspur eval` on a page painted with one colour: the PNG of the
# viewport and of the whole page, decoded (their size and a pixel's colour); a folder that may not
# be written keeps the file that was there and gets nothing beside it. The embedded engine draws
# nothing (its refusal is checked in upload.sh).
SITE_ROOT="$(dirname "$0")/pages"
source "$(dirname "$0")/example_site.bash" "$1" "$2"
if [[ ${LARKSPUR_BROWSER:-embedded} == embedded ]]; then
  echo "skipped: the embedded engine draws nothing" >&2
  exit 77
fi
OPEN='Lksp_Navigate ( "@SITE/solid.html" )'
# The page's size in device pixels: what shows, and all of it.
SIZE='Math.round(innerWidth * devicePixelRatio) + " " + Math.round(innerHeight * devicePixelRatio) + " " + Math.round(document.documentElement.scrollWidth * devicePixelRatio) + " " + Math.round(document.documentElement.scrollHeight * devicePixelRatio)'
read -r view_w view_h page_w page_h < <("$BIN/larkspur" eval "${OPEN//@SITE/$SITE} & Lksp_ExecScript ( \"${SIZE//\"/\\\"}\" )")
[[ $page_h -ge 3000 && $view_h -lt $page_h ]] || { echo "page sizes: $view_w $view_h $page_w $page_h" >&2; exit 1; }

expect_eval "$OPEN & Lksp_Screenshot ( \"$WORK/view.png\" ; 0 ) & Lksp_Screenshot ( \"$WORK/page.png\" ; 1 )" "00"
probe() { "$BIN/larkspur-png-probe" "$@"; }
[[ $(probe "$WORK/view.png" 1 1) == "$view_w $view_h 1e90ff" ]] || { probe "$WORK/view.png" 1 1 >&2; exit 1; }
[[ $(probe "$WORK/page.png" $((page_w - 1)) $((page_h - 1))) == "$page_w $page_h 1e90ff" ]] || {
  probe "$WORK/page.png" 0 0 >&2
  exit 1
}

# A file named .jpg gets a JPEG (its start of image, then its app segment).
expect_eval "$OPEN & Lksp_Screenshot ( \"$WORK/view.JPG\" ; 0 )" "0"
[[ $(head -c 3 "$WORK/view.JPG" | od -An -tx1 | tr -d ' ') == ffd8ff ]] ||
  { echo "view.JPG is no JPEG" >&2; exit 1; }

# A second picture replaces the first whole.
printf 'old picture' >"$WORK/view.png"
expect_eval "$OPEN & Lksp_Screenshot ( \"$WORK/view.png\" ; 0 )" "0"
probe "$WORK/view.png" 0 0 >/dev/null

# A folder that may not be written: E_ACCESSDENIED, the old file as it was, nothing new beside it.
# (root writes anywhere: it runs without that power here.)
mkdir "$WORK/locked"
printf 'old picture' >"$WORK/locked/shot.png"
chmod 555 "$WORK/locked"
run=("$BIN/larkspur")
[[ $(id -u) != 0 ]] || run=(setpriv --bounding-set=-dac_override,-dac_read_search -- "$BIN/larkspur")
printed=$("${run[@]}" eval "${OPEN//@SITE/$SITE} & Lksp_Screenshot ( \"$WORK/locked/shot.png\" ; 1 )")
[[ $printed == -2147024891 ]] || { echo "a folder that may not be written gave: $printed" >&2; exit 1; }
[[ $(cat "$WORK/locked/shot.png") == "old picture" && $(ls -A "$WORK/locked") == shot.png ]]
chmod 755 "$WORK/locked"
