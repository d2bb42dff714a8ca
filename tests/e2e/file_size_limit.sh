#!/bin/bash
# Under a file-size limit (ulimit -f) smaller than what a function writes, the function fails with
# the disk-full status (-2147024784) and keeps the file that was there, nothing beside it; the
# host program is not ended by SIGXFSZ (which exits 153). Downloads over http and from a file
# address on both engines; the whole-page picture on Chromium.
SITE_ROOT="$(dirname "$0")/pages"
source "$(dirname "$0")/example_site.bash" "$1" "$2"
DISK_FULL=-2147024784

# Runs `larkspur eval CALCULATION` with the file-size limit at LIMIT KiB; fails unless it exits 0
# and prints the disk-full status.
expect_disk_full() {
  local limit=$1 calculation=${2//@SITE/$SITE} printed code=0
  printed=$(ulimit -f "$limit" && "$BIN/larkspur" eval "$calculation" 2>"$WORK/eval.err") || code=$?
  if [[ $code != 0 || $printed != "$DISK_FULL" ]]; then
    echo "under ulimit -f $limit: exit $code, printed '$printed': $calculation" >&2
    cat "$WORK/eval.err" >&2
    exit 1
  fi
}

# Fails unless the folder FOLDER holds only FILE, and FILE still holds "old".
expect_kept() {
  local folder=$1 file=$2
  if [[ $(cat "$folder/$file") != old || $(ls -A "$folder") != "$file" ]]; then
    echo "after the failed write, $folder holds: $(ls -A "$folder")" >&2
    exit 1
  fi
}

mkdir "$WORK/out"
printf old >"$WORK/out/saved.bin"
head -c 300000 /dev/zero >"$WORK/big.bin"
expect_disk_full 100 'Lksp_URLDownloadToFile ( "@SITE/big?bytes=300000" ; "'"$WORK/out/saved.bin"'" )'
expect_kept "$WORK/out" saved.bin
expect_disk_full 100 'Lksp_URLDownloadToFile ( "file://'"$WORK/big.bin"'" ; "'"$WORK/out/saved.bin"'" )'
expect_kept "$WORK/out" saved.bin

# Chromium itself cannot run under such a limit, so it is put on the host alone once the page
# shows: the script waits after its load, and prlimit lowers the running host's limit.
if [[ ${LARKSPUR_BROWSER:-embedded} == chromium ]]; then
  mv "$WORK/out/saved.bin" "$WORK/out/shot.png"
  cat >"$WORK/shot.lks" <<SCRIPT
Set Variable [ \$loaded ; Value: Lksp_Navigate ( "$SITE/solid.html" ) ]
Pause/Resume Script [ Duration (seconds): 3 ]
Show Custom Dialog [ "Picture" ; Lksp_Screenshot ( "$WORK/out/shot.png" ; 1 ) ]
SCRIPT
  "$BIN/larkspur" run "$WORK/shot.lks" >"$WORK/shot.out" 2>"$WORK/shot.err" &
  host=$!
  for _ in $(seq 200); do
    grep -q "^GET /solid.html" "$WORK/requests.log" 2>/dev/null && break
    sleep 0.05
  done
  prlimit --pid "$host" --fsize=4096
  code=0
  wait "$host" || code=$?
  if [[ $code != 0 ]] || ! grep -qxF "Picture: $DISK_FULL" "$WORK/shot.out"; then
    echo "the picture under a 4 KiB limit: exit $code" >&2
    cat "$WORK/shot.out" "$WORK/shot.err" >&2
    exit 1
  fi
  expect_kept "$WORK/out" shot.png
fi
