# Shared by install.sh and package.sh: checks an installed tree under PREFIX (bin, lib/larkspur,
# share) and runs its larkspur with nothing of the build tree in reach.
#   check_tree PREFIX   (the tree may have moved since it was installed)

check_tree() {
  local prefix=$1 file
  for file in bin/larkspur lib/larkspur/Larkspur.fmx lib/larkspur/libfmwrapper.so \
    share/man/man1/larkspur.1.gz share/bash-completion/completions/larkspur \
    share/doc/larkspur/README.md share/doc/larkspur/copyright share/doc/larkspur/changelog.gz \
    share/doc/larkspur/docs/functions.md share/doc/larkspur/examples/first-page.lks; do
    [[ -e $prefix/$file ]] || { echo "missing from the tree: $file" >&2; return 1; }
  done
  # The run paths are relative to the binaries' own folders.
  local paths
  paths=$(readelf -d "$prefix/bin/larkspur" "$prefix/lib/larkspur/Larkspur.fmx" | grep -E 'R(UN)?PATH' || true)
  if grep -v '\$ORIGIN' <<<"$paths" | grep -q PATH; then
    echo "a run path outside the tree: $paths" >&2
    return 1
  fi
  # The program finds its plug-in and library by itself: no --plugin, no LD_LIBRARY_PATH.
  local larkspur=$prefix/bin/larkspur out
  out=$(env -u LD_LIBRARY_PATH "$larkspur" functions | cut -f1)
  [[ $(wc -l <<<"$out") -ge 24 ]] || { echo "functions listed: $out" >&2; return 1; }
  grep -qx Lksp_Navigate <<<"$out"
  [[ $(env -u LD_LIBRARY_PATH "$larkspur" call Lksp_Version) == "BATA 1" ]]
  [[ $(env -u LD_LIBRARY_PATH "$larkspur" eval 'XMpl_FormatNumber ( "(###) ###-####" ; 5551234567 ) & " " & ( 6 * 7 )') == "(555) 123-4567 42" ]]
  out=$(env -u LD_LIBRARY_PATH "$larkspur" eval \
    'Lksp_Navigate ( "data:text/html,<h1>Installed</h1>" ) & Lksp_GetHTMLItem ( "h1" ; 0 ; 1 )')
  [[ $out == Installed ]] || { echo "the page read: $out" >&2; return 1; }
}
