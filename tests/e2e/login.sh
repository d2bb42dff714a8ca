#!/bin/bash
# Logs in through the site's login form with examples/login.lks.
source "$(dirname "$0")/example_site.bash" "$1" "$2"
run_example login.lks
expect_line login.lks "Logged in: Welcome, demo"
expect_line login.lks "Welcome, demo"
