#!/bin/bash
# Fills a form of every control kind and submits it with examples/form_controls.lks.
source "$(dirname "$0")/example_site.bash" "$1" "$2"
run_example form_controls.lks
expect_line form_controls.lks "Sizes offered: 3"
expect_line form_controls.lks "Name typed: Ada Lovelace"
expect_line form_controls.lks \
  "Sent: name=Ada+Lovelace&pin=1234&notes=Leave+at+the+door&gift=yes&size=large&colour=blue&ref=web"
