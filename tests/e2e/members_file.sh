#!/bin/bash
# Logs in, saves a members-only file and asks for a picture, with examples/members_file.lks.
source "$(dirname "$0")/example_site.bash" "$1" "$2"
run_example members_file.lks
expect_line members_file.lks "Page: Welcome"
expect_line members_file.lks "Report: saved to $WORK/members-report.csv"
cmp "$SRC/examples/site/report.csv" "$WORK/members-report.csv"
if [[ ${LARKSPUR_BROWSER:-embedded} == chromium ]]; then
  expect_line members_file.lks "Picture: saved"
  "$BIN/larkspur-png-probe" "$WORK/welcome.png" 0 0 >/dev/null
else
  expect_line members_file.lks "Picture: this browser engine draws nothing"
  # The picture the embedded engine cannot take is an error of its call, said on standard error.
  grep -qxF "larkspur: Lksp_Screenshot: error 9: the embedded engine draws no pictures: use --browser chromium" "$WORK/members_file.lks.err"
fi
