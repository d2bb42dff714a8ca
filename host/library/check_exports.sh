#!/usr/bin/env bash
# Fails unless the host library's dynamic symbol table defines only FM_* calls, LarkspurHost_*
# receivers and fmx_host functions, and none of the tests' fault injection.
set -eu
library=$1
defined=$(nm -D --defined-only "$library" | awk '$2 ~ /^[TDBRVWiu]$/ {print $3}' | c++filt | sort -u)
others=$(echo "$defined" | grep -v -e '^FM_' -e '^fmx_host::' -e '^LarkspurHost_' || true)
if [ -n "$others" ]; then
  echo "symbols of $library beyond the host calls:"; echo "$others"
  exit 1
fi
# The fault injection and the call count are for tests only: the library a plug-in loads has none.
if echo "$defined" | grep -q -e '^fmx_host::InjectFault' -e '^fmx_host::HostCallCount'; then
  echo "$library exports the tests' fault injection"
  exit 1
fi
if ! echo "$defined" | grep -q '^FM_Text_GetBytes$'; then
  echo "$library does not export the host calls"
  exit 1
fi
echo "only the host calls are exported"
