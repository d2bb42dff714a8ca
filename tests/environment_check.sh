#!/usr/bin/env bash
# Tests change the environment only through test_support::ScopedEnvironmentVariable, which puts
# back what was there: a test that calls setenv itself leaks its setting into the tests after it.
#   environment_check.sh SOURCE_DIR
set -uo pipefail
src=$1
found=$(grep -rnE '\b(setenv|unsetenv|putenv)\(' "$src" \
          --include='*_test.cpp' --include='*_fixture.h' --include='*_testing.h' \
          --include='*_bench.cpp' --exclude-dir='build*' --exclude-dir=.git \
          --exclude-dir=node_modules; \
        grep -rnE '\b(setenv|unsetenv|putenv)\(' "$src/testing" --exclude=test_support.cpp)
if [[ -n $found ]]; then
  echo "set the environment with test_support::ScopedEnvironmentVariable instead:"
  echo "$found"
  exit 1
fi
