#!/bin/bash
# Lksp_SetCredentials against a small server that asks for Basic and Digest credentials: the page
# with the right credentials, the challenge page without them or with an empty user, a download
# behind the challenge, credentials in the address, and nothing sent to another port. The
# password reaches neither the debug log nor the trace.
source "$(dirname "$0")/example_site.bash" "$1" "$2"
AUTH_PIDS=()
stop_auth() {
  for pid in "${AUTH_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  stop_site
}
trap stop_auth EXIT
PASSWORD='s3cret-Pa55'
# start_auth NAME: sets AUTH (its address).
start_auth() {
  python3 "$(dirname "$0")/auth_server.py" --port-file "$WORK/$1.port" --log "$WORK/$1.log" \
    --user clerk --password "$PASSWORD" &
  AUTH_PIDS+=($!)
  for _ in $(seq 100); do
    [[ -s $WORK/$1.port ]] && break
    sleep 0.05
  done
  touch "$WORK/$1.log"
  AUTH=http://127.0.0.1:$(cat "$WORK/$1.port")
}
start_auth first
FIRST=$AUTH
start_auth second
SECOND=$AUTH

GIVE="Lksp_SetCredentials ( \"$FIRST/\" ; \"clerk\" ; \"$PASSWORD\" )"
expect_eval "$GIVE & Lksp_Navigate ( \"$FIRST/basic/a\" ) & Lksp_GetTitle" "1Inside /basic/a"
expect_eval "$GIVE & Lksp_Navigate ( \"$FIRST/digest/b\" ) & Lksp_GetTitle" "1Inside /digest/b"
expect_eval "Lksp_Navigate ( \"$FIRST/basic/c\" ) & Lksp_GetTitle" "Sign in needed"
expect_eval "$GIVE & Lksp_SetCredentials ( \"$FIRST/\" ; \"\" ; \"\" ) & Lksp_Navigate ( \"$FIRST/basic/d\" ) & Lksp_GetTitle" \
  "11Sign in needed"
expect_eval "$GIVE & Lksp_URLDownloadToFile ( \"$FIRST/digest/report.txt\" ; \"$WORK/report.txt\" )" "10"
[[ $(cat "$WORK/report.txt") == "inside the report" ]] || { echo "the download is not the report" >&2; exit 1; }
# The same host on another port never sees them.
expect_eval "$GIVE & Lksp_Navigate ( \"$SECOND/basic/e\" ) & Lksp_GetTitle" "1Sign in needed"
if grep -qv ' none$' "$WORK/second.log"; then
  echo "credentials reached the other port:" >&2
  cat "$WORK/second.log" >&2
  exit 1
fi
# Credentials in the address answer the challenge, as browsers let them.
expect_eval "Lksp_Navigate ( \"http://clerk:$PASSWORD@${FIRST#http://}/basic/f\" ) & Lksp_GetTitle" "Inside /basic/f"
# Not an http or https address: the caller's mistake.
expect_eval "Lksp_SetCredentials ( \"ftp://127.0.0.1/\" ; \"clerk\" ; \"x\" ) & Get ( LastError )" "?17" 1

# The password stays out of the debug lines, the DevTools trace and the script trace.
printf 'Script "Sign In"\n  Set Variable [ $ok ; Value: Lksp_SetCredentials ( "%s/" ; "clerk" ; "%s" ) ]\n  Set Variable [ $t ; Value: Lksp_Navigate ( "%s/basic/g" ) & Lksp_GetTitle ]\nEnd Script\n' \
  "$FIRST" "$PASSWORD" "$FIRST" >"$WORK/sign_in.lks"
LARKSPUR_CHROMIUM_TRACE=1 "$BIN/larkspur" run --trace "$WORK/sign_in.lks" >"$WORK/trace.out" 2>"$WORK/trace.err"
grep -q "Inside /basic/g" "$WORK/trace.err" || { echo "the traced script did not sign in:" >&2; cat "$WORK/trace.err" >&2; exit 1; }
if grep -q -- "$PASSWORD" "$WORK/trace.err" "$LARKSPUR_DEBUG_LOG"; then
  echo "the password reached a trace or the debug log" >&2
  grep -- "$PASSWORD" "$WORK/trace.err" "$LARKSPUR_DEBUG_LOG" >&2
  exit 1
fi
