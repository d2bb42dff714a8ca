#!/usr/bin/env bash
# Fails when a C++ file of the tree is not as .clang-format would write it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
