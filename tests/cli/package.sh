#!/bin/bash
# The Debian package: cpack -G DEB makes larkspur_VERSION_ARCH.deb with the files of the install
# layout, dependencies from the binaries, Chromium and bash-completion recommended; lintian finds
# no error in it;
# unpacked with dpkg-deb -x, its larkspur runs there.
set -euo pipefail
BUILD=$1
SRC=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME=$WORK/config
source "$SRC/tests/cli/installed_tree.bash"

cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/out" >"$WORK/cpack.log" 2>&1 ||
  { cat "$WORK/cpack.log" >&2; exit 1; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$BUILD/CPackConfig.cmake")
deb=$WORK/out/larkspur_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || { echo "no $deb: $(ls "$WORK/out")" >&2; exit 1; }

# Its control fields.
[[ $(dpkg-deb -f "$deb" Package) == larkspur ]]
grep -q 'libcurl4' <<<"$(dpkg-deb -f "$deb" Depends)"
[[ $(dpkg-deb -f "$deb" Recommends) == "chromium, bash-completion" ]]
[[ $(dpkg-deb -f "$deb" Description | wc -l) -gt 3 ]]

# Its files: exactly these (the docs and examples as the source tree has them).
dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./||' | sort >"$WORK/files"
{
  printf '%s\n' usr/bin/larkspur usr/bin/larkspur-test-site usr/lib/larkspur/Larkspur.fmx usr/lib/larkspur/libfmwrapper.so \
    usr/share/man/man1/larkspur.1.gz usr/share/bash-completion/completions/larkspur \
    usr/share/doc/larkspur/README.md usr/share/doc/larkspur/copyright \
    usr/share/doc/larkspur/changelog.gz
  (cd "$SRC" && find docs examples -type f | sed 's|^|usr/share/doc/larkspur/|')
} | sort >"$WORK/expected"
diff -u "$WORK/expected" "$WORK/files"

# lintian: warnings may stand, errors may not.
lintian --no-tag-display-limit "$deb" >"$WORK/lintian.txt" 2>/dev/null || true
if grep '^E:' "$WORK/lintian.txt"; then
  exit 1
fi

dpkg-deb -x "$deb" "$WORK/root"
check_tree "$WORK/root/usr"
