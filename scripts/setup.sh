#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine and runs a first example: installs the packages,
# builds Larkspur, lists the plug-in's functions, asks it for its version, and runs a script that
# drives a page on the embedded browser engine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" "$top/build"
bin=$top/build/bin
echo
echo "== The plug-in's functions (larkspur functions)"
"$bin/larkspur" functions
echo
echo "== larkspur call Lksp_Version"
"$bin/larkspur" call Lksp_Version
echo
echo "== larkspur run examples/first-page.lks"
"$bin/larkspur" run "$top/examples/first-page.lks"
