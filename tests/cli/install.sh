#!/bin/bash
# cmake --install into a temporary prefix: the layout, then the tree moved elsewhere still runs.
set -euo pipefail
BUILD=$1
SRC=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME=$WORK/config
source "$SRC/tests/cli/installed_tree.bash"
cmake --install "$BUILD" --prefix "$WORK/prefix" >"$WORK/install.log"
mv "$WORK/prefix" "$WORK/moved"
check_tree "$WORK/moved"
