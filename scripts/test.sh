#!/usr/bin/env bash
# Builds Larkspur and runs the whole test suite twice: once as built for users, once under
# AddressSanitizer and UndefinedBehaviorSanitizer. Fails when any test fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# LARKSPUR_JOBS sets how many builds and tests run at once, as scripts/build.sh reads it.
jobs=${LARKSPUR_JOBS:-$(nproc 2>/dev/null || echo 2)}
"$top/scripts/install-deps.sh"

echo "== JavaScript tools (npm ci: eslint, for the Chromium engine's page helpers)"
(cd "$top" && npm ci --no-audit --no-fund)

echo "== Source format (clang-format)"
"$top/scripts/check-format.sh"

echo "== Build and test (build/)"
"$top/scripts/build.sh" "$top/build"
ctest --test-dir "$top/build" --output-on-failure -j "$jobs"

echo "== Build and test under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)"
"$top/scripts/build.sh" "$top/build-asan" -DLARKSPUR_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$top/build-asan" --output-on-failure -j "$jobs"
