#!/bin/bash
# Finds a link by keyword and clicks it by position with examples/keyword_click.lks.
source "$(dirname "$0")/example_site.bash" "$1" "$2"
run_example keyword_click.lks
expect_line keyword_click.lks "Order 42 is link: 2"
expect_line keyword_click.lks "Links on the page: 4"
expect_line keyword_click.lks "Opened: order=42"
expect_line keyword_click.lks 'Clicked: <a href="/echo?order=43">Order 43</a>'
expect_line keyword_click.lks "Opened: order=43"
