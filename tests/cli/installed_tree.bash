# Shared by install.sh and package.sh: checks an installed tree under PREFIX (bin, lib/larkspur,
# share) and runs its larkspur with nothing of the build tree in reach.
#   check_tree PREFIX   (the tree may have moved since it was installed)

check_tree() {
  local prefix=$1 file
  for file in bin/larkspur bin/larkspur-test-site lib/larkspur/Larkspur.fmx lib/larkspur/libfmwrapper.so \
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
  run_installed_examples "$prefix"
}

# The examples as the installed README tells a user to run them: the installed site serving the
# installed examples/site, each script run by the installed program (on a free port, with its
# temporary files in a folder of the test's own).
run_installed_examples() {
  local prefix=$1 examples=$1/share/doc/larkspur/examples work status=0 site_pid script name
  work=$(mktemp -d)
  env -u LD_LIBRARY_PATH "$prefix/bin/larkspur-test-site" --root "$examples/site" \
    --port-file "$work/port" >/dev/null &
  site_pid=$!
  for _ in $(seq 200); do
    [[ -s $work/port ]] && break
    sleep 0.05
  done
  # What the scripts read beside themselves (the customers to import).
  cp "$examples"/*.csv "$work/"
  for script in "$examples"/*.lks; do
    name=$(basename "$script")
    sed -e "s|http://127.0.0.1:8080|http://127.0.0.1:$(cat "$work/port")|g" \
      -e "s|/tmp/larkspur-|$work/|g" "$script" >"$work/$name"
    local options=()
    # The order script keeps its customers in a data file.
    [[ $name == customers.lks ]] && options=(--data "$work/orders.db")
    if ! (cd "$examples" && env -u LD_LIBRARY_PATH "$prefix/bin/larkspur" "${options[@]}" \
      run "$work/$name" >"$work/$name.out" 2>&1); then
      echo "the installed example $name failed:" >&2
      cat "$work/$name.out" >&2
      status=1
    fi
  done
  kill "$site_pid"
  wait "$site_pid" 2>/dev/null || true
  rm -rf "$work"
  return $status
}
