#!/bin/bash
# Searches through a form and reads the answer page with examples/answer_page.lks.
source "$(dirname "$0")/example_site.bash" "$1" "$2"
run_example answer_page.lks
expect_line answer_page.lks "Address: $SITE/echo?q=larkspur&go=Search"
expect_line answer_page.lks "Method: GET"
expect_line answer_page.lks "Query: q=larkspur&go=Search"
expect_line answer_page.lks 'Markup: <pre id="query">q=larkspur&amp;go=Search</pre>'
