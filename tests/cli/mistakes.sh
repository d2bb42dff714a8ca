#!/bin/bash
# What a user sees for each kind of mistake: the exit status --help gives it and the line on
# standard error that says what went wrong. One row a case: the status, a line standard error
# must hold (as a fixed string), then the command line.
set -euo pipefail
BIN=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME=$WORK/config
unset LARKSPUR_DEBUG_LOG
cd "$WORK"

printf 'Script "Main"\n  Show Custom Dialog [ "got " & Get ( ScriptParameter ) ]\nEnd Script\n' >param.lks
printf 'Show Custom Dialog [ "x" ; Lksp_GetTitle ( 1 ) ]\n' >count.lks
printf 'Lksp_Navigate ( "data:text/html,<p>x" )\nLksp_Count ( "p[" )\nShow Custom Dialog [ "went on" ]\n' >unchecked.lks
printf 'Lksp_Navigate ( "data:text/html,<p>x" )\nLksp_Count ( "p[" )\nIf [ Get ( LastError ) = 12 ]\n  Show Custom Dialog [ "handled" ]\nEnd If\n' >checked.lks

page='Lksp_Navigate ( "data:text/html,<p>x" )'
failures=0
row() {
  local expected=$1 line=$2
  shift 2
  local status=0
  # Without a controlling terminal, as under CI, whatever runs the test.
  setsid -w "$BIN/larkspur" "$@" >out.txt 2>err.txt </dev/null || status=$?
  if [[ $status -ne $expected ]] || { [[ -n $line ]] && ! grep -qF -- "$line" err.txt; } ||
    { [[ -z $line ]] && [[ -s err.txt ]]; }; then
    printf 'larkspur %s\n  expected: %s, "%s"\n  got:      %s, "%s"\n' "$*" "$expected" "$line" \
      "$status" "$(cat err.txt)" >&2
    failures=$((failures + 1))
  fi
}

# status  standard error                                                  command line
row 2 "unknown option --nope"                                             --nope eval 1
row 2 "unknown command frobnicate"                                        frobnicate
row 2 'calculation:1:1: unknown function "Nope"'                          eval 'Nope ( 1 )'
row 2 "too many arguments for Lksp_GetTitle: Lksp_GetTitle (error 1202)" eval 'Lksp_GetTitle ( 1 )'
row 2 "too few arguments for Lksp_Count: Lksp_Count( Selector )"          eval 'Lksp_Count'
row 2 "calculation:1:4: the calculation ends too early"                   eval '1 +'
row 2 "eval takes one calculation"                                        eval 1 2
row 1 'larkspur: Lksp_Count: error 12: the selector "div[" does not parse' eval "$page & Lksp_Count ( \"div[\" )"
row 1 "larkspur: XMpl_FormatNumber: error -1: the value has 3 digits, the pattern room for 2" eval 'XMpl_FormatNumber ( "##" ; 123 )'
row 2 "no function named Nope"                                            call Nope
row 2 "Lksp_Count( Selector ) takes 1 argument, got 0"                    call Lksp_Count
row 1 "larkspur: Lksp_WaitFor: error 17: a wait takes 0 seconds or more"  call Lksp_WaitFor p -1
row 2 "cannot read the script file absent.lks"                            run absent.lks
row 2 'no script "Other" in param.lks'                                    run param.lks Other
row 2 "run: --param needs a value"                                        run param.lks --param
row 2 "run: unknown option --parameter"                                   run --parameter x param.lks
row 2 "run takes a script file and optionally a script name"              run param.lks Main extra
row 2 "count.lks:1:28: too many arguments for Lksp_GetTitle"              run count.lks
row 1 "larkspur: Lksp_Count: error 12"                                    run unchecked.lks
row 0 "larkspur: Lksp_Count: error 12"                                    run checked.lks
row 1 "count.lks:1:28: too many arguments for Lksp_GetTitle"              check count.lks
row 2 "check takes one or more script files"                              check
row 2 "functions takes no arguments"                                      functions x
row 2 "prefs takes no arguments"                                          prefs x
row 1 "prefs shows its dialog on a terminal, and this process has none"   prefs
# What the embedded engine cannot do says what to do instead.
if [[ ${LARKSPUR_BROWSER:-embedded} == chromium ]]; then
  row 1 "larkspur: Lksp_ExecScript: error 9: no page is open to run it in: Lksp_Navigate opens one" \
    eval 'Lksp_ExecScript ( "1" )'
else
  row 1 "larkspur: Lksp_ExecScript: error 9: the embedded engine runs no script: use --browser chromium" \
    eval 'Lksp_ExecScript ( "1" )'
  row 0 "larkspur: Lksp_WaitFor: notice: this page has 1 script, which the embedded engine does not run: use --browser chromium" \
    eval 'Lksp_Navigate ( "data:text/html,<script>1</script>" ) & Lksp_WaitFor ( "#app" ; 0 )'
fi

# A browser that cannot be started or reached is an error of the call that needed it.
no_chromium="Lksp_Navigate: error 19: Chromium cannot be started: LARKSPUR_CHROMIUM names no executable file: /nonexistent"
unreachable="error 19: the browser at LARKSPUR_CDP_ENDPOINT cannot be reached: cannot connect to 127.0.0.1:1"
row 1 "larkspur: $no_chromium"                    --browser chromium --chromium /nonexistent eval "$page"
row 1 "larkspur: $no_chromium"                    --browser chromium --chromium /nonexistent run unchecked.lks
row 1 "larkspur: Lksp_Navigate: $unreachable"     --browser chromium --cdp-endpoint http://127.0.0.1:1 eval "$page"
row 1 "larkspur: Lksp_GetActive: $unreachable"    --browser chromium --cdp-endpoint ws://127.0.0.1:1/devtools/browser/x eval Lksp_GetActive
row 1 "larkspur: Lksp_Windows: error 19: the browser at LARKSPUR_CDP_ENDPOINT cannot be reached" \
  --browser chromium --cdp-endpoint wss://127.0.0.1:1/devtools/browser/x eval Lksp_Windows
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  row 1 "Chromium cannot be started: the browser closed its connection: Missing X server or \$DISPLAY" \
    --browser chromium --headless=0 eval "$page"
fi

# What the table's commands print on standard output when they go on.
"$BIN/larkspur" run --param "a b" param.lks >out.txt
[[ $(cat out.txt) == "got a b" ]] || { echo "run --param: $(cat out.txt)" >&2; failures=$((failures + 1)); }
"$BIN/larkspur" run param.lks Main --param=c >out.txt
[[ $(cat out.txt) == "got c" ]] || { echo "run --param=: $(cat out.txt)" >&2; failures=$((failures + 1)); }
"$BIN/larkspur" eval "$page & Lksp_Count ( \"div[\" ) & \"|\" & Get ( LastError ) & \"|\" & Get ( LastErrorDetail )" >out.txt 2>/dev/null || true
[[ $(cat out.txt) == '?|12|the selector "div[" does not parse' ]] ||
  { echo "Get ( LastErrorDetail ): $(cat out.txt)" >&2; failures=$((failures + 1)); }
exit $((failures > 0))
