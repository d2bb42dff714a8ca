#!/bin/bash
# Reads and fills the frames of a page with examples/frames.lks.
source "$(dirname "$0")/example_site.bash" "$1" "$2"
run_example frames.lks
expect_line frames.lks "Frame 1 heading: Content"
expect_line frames.lks "Memo before: draft"
expect_line frames.lks "Memo after: final"
expect_line frames.lks "Frame 0 heading: Menu"
expect_line frames.lks "Top heading: Top page"
