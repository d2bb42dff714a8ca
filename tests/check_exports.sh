#!/usr/bin/env bash
# Fails unless the module's dynamic symbol table defines exactly FMExternCallProc.
set -eu
module=$1
defined=$(nm -D --defined-only "$module" | awk '$2 ~ /^[TDBRVWiu]$/ {print $3}' | sort -u)
if [ "$defined" != "FMExternCallProc" ]; then
  echo "exported symbols of $module:"; echo "$defined"
  exit 1
fi
echo "only FMExternCallProc is exported"
