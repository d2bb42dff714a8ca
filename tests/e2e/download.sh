#!/bin/bash
# Downloads a file, and fails to download a missing one, with examples/download.lks.
source "$(dirname "$0")/example_site.bash" "$1" "$2"
run_example download.lks
expect_line download.lks "Saved: $WORK/report.csv"
expect_line download.lks "Missing file gives: a failure status"
expect_line download.lks "0"
cmp "$SRC/examples/site/report.csv" "$WORK/report.csv"
if [[ -e $WORK/report.csv.missing ]]; then
  echo "a failed download left a file behind" >&2
  exit 1
fi
