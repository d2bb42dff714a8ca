#!/usr/bin/env bash
# The layer checks refuse what crosses the layers: a web/ file that includes a COM header, a
# product file that includes test code, an include not spelled from the source root, a system
# header in web/ code; and a product target that links test code fails at configure time.
#   layers_check.sh SOURCE_DIR
set -uo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
mkdir -p "$root"/web/infra "$root"/web/url "$root"/platform/com "$root"/plugin "$root"/testing/support
echo '#pragma once' >"$root"/platform/com/com_base.h
echo '#pragma once' >"$root"/web/infra/utf.h
echo '#pragma once' >"$root"/testing/support/test_support.h
failures=0

# check NAME EXPECT(pass|fail) MESSAGE FILE STANDARD ALLOWED... with FILE's text on stdin
check() {
  local name=$1 expect=$2 message=$3 file=$4 standard=$5
  shift 5
  cat >"$root/$file"
  local allowed="$root/$file"
  for other in "$@"; do allowed="$allowed;$root/$other"; done
  cat >"$work/layer.cmake" <<CMAKE
set(LAYER_NAME test_layer)
set(LAYER_ROOT "$root")
set(LAYER_STANDARD $standard)
set(LAYER_KIND "only the standard library")
set(LAYER_ALLOW_SYSTEM "")
set(LAYER_FILES "$root/$file")
set(LAYER_ALLOWED "$allowed")
CMAKE
  local output status
  output=$(cmake -DLAYER_FILE="$work/layer.cmake" -P "$src/cmake/check_includes.cmake" 2>&1)
  status=$?
  if [[ $expect == pass && $status -ne 0 ]] || [[ $expect == fail && $status -eq 0 ]] ||
     [[ $expect == fail && $output != *"$message"* ]]; then
    echo "FAIL $name: expected $expect ($message), got status $status: $output"
    failures=$((failures + 1))
  fi
  rm -f "$root/$file"
}

check web_includes_com fail '"platform/com/com_base.h" is no file of' web/url/url.h ON web/infra/utf.h \
  <<<'#include "platform/com/com_base.h"'
check web_includes_infra pass '' web/url/url.h ON web/infra/utf.h <<<'#include "web/infra/utf.h"
#include <string>'
check web_includes_system_header fail '<unistd.h> is no C++ standard header' web/url/url.h ON \
  <<<'#include <unistd.h>'
check product_includes_testing fail '"testing/support/test_support.h" is no file of' plugin/a.cpp OFF \
  platform/com/com_base.h <<<'#include "testing/support/test_support.h"'
check include_spelled_beside fail 'spelled from the source root: "web/infra/utf.h"' web/infra/b.h ON \
  web/infra/utf.h <<<'#include "utf.h"'

# A product that reaches test code through its links fails to configure.
mkdir -p "$work/project"
cat >"$work/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.24)
project(layers_check NONE)
include("$src/cmake/Layers.cmake")
add_library(hooks INTERFACE)
larkspur_test_target(hooks)
add_library(core INTERFACE)
target_link_libraries(core INTERFACE \$<LINK_ONLY:hooks>)
add_library(product INTERFACE)
target_link_libraries(product INTERFACE core)
larkspur_check_products(product)
CMAKE
output=$(cmake -S "$work/project" -B "$work/project/build" 2>&1)
if [[ $? -eq 0 || $output != *"product reaches hooks, which is test code"* ]]; then
  echo "FAIL product_links_test_code: configure did not refuse it: $output"
  failures=$((failures + 1))
fi

exit $((failures > 0))
