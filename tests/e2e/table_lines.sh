#!/bin/bash
# Reads a table into lines and walks them with examples/table_lines.lks.
source "$(dirname "$0")/example_site.bash" "$1" "$2"
run_example table_lines.lks
expect_line table_lines.lks "Rows: 6"
expect_line table_lines.lks "Pencil: North: 120"
expect_line table_lines.lks "Pencil: South: 80"
expect_line table_lines.lks "Eraser: North: 45"
expect_line table_lines.lks "Ruler: sold out: "
expect_line table_lines.lks "Foot: Total |  | 245"
