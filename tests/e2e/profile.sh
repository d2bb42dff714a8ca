#!/bin/bash
# LARKSPUR_PROFILE keeps a login from one process to the next: log in (the site's "remember me"
# cookie lasts a day) in one process, read a members' page in a second without logging in; a
# session cookie of the first does not survive. The folder is 0700 (the embedded engine's
# cookies.txt 0600). A second process on a profile in use gets an error at once and a debug line,
# and the profile still works afterwards.
source "$(dirname "$0")/example_site.bash" "$1" "$2"
export LARKSPUR_PROFILE=$WORK/profile
HOLDER=
stop_holder() {
  [[ -n $HOLDER ]] && kill "$HOLDER" 2>/dev/null || true
  stop_site
}
trap stop_holder EXIT

expect_eval 'Lksp_Navigate ( "@SITE/login?remember=1" ) & Lksp_InputText ( "login" ; "user" ; "demo" ) &
  Lksp_InputText ( "login" ; "password" ; "larkspur" ) & Lksp_Button ( "login" ; "go" ) &
  Lksp_GetHTMLItem ( "h1" ; 0 ; 1 ) & "|" & Lksp_SetCookie ( "@SITE/" ; "visit=1" )' \
  "Welcome, demo|1"
# The second process is logged in, and the session cookie went with the first.
expect_eval 'Lksp_Navigate ( "@SITE/members/index.html" ) & Lksp_GetTitle & "|" &
  Lksp_GetCookies ( "@SITE/" )' "Larkspur examples|session=ok"
# Without the profile the same page is refused.
LARKSPUR_PROFILE= expect_eval 'Lksp_Navigate ( "@SITE/members/index.html" ) & Lksp_GetCookies ( "@SITE/" )' ""

mode=$(stat -c %a "$LARKSPUR_PROFILE")
[[ $mode == 700 ]] || { echo "the profile folder is $mode, not 700" >&2; exit 1; }
if [[ ${LARKSPUR_BROWSER:-embedded} == embedded ]]; then
  mode=$(stat -c %a "$LARKSPUR_PROFILE/cookies.txt")
  [[ $mode == 600 ]] || { echo "cookies.txt is $mode, not 600" >&2; exit 1; }
  grep -q $'\tsession\tok$' "$LARKSPUR_PROFILE/cookies.txt" ||
    { echo "cookies.txt lacks the login:" >&2; cat "$LARKSPUR_PROFILE/cookies.txt" >&2; exit 1; }
fi

# A process that holds the profile (a REPL that opened a page and waits for its next line)...
{
  echo "Lksp_Navigate ( \"$SITE/index.html\" )"
  sleep 8
} | "$BIN/larkspur" repl >/dev/null 2>&1 &
HOLDER=$!
# (the lock file names its holder; asking flock itself would take the lock for a moment)
for _ in $(seq 200); do
  [[ $(cat "$LARKSPUR_PROFILE/larkspur.lock" 2>/dev/null) == "$HOLDER" ]] && break
  sleep 0.05
done
# ...and a second one, refused at once with the reason.
: >"$LARKSPUR_DEBUG_LOG"
started=$SECONDS
got=$("$BIN/larkspur" eval "Lksp_Navigate ( \"$SITE/members/index.html\" ) & Lksp_GetTitle" 2>/dev/null) || true
if [[ $got == "Larkspur examples" ]]; then
  echo "a second process used the profile in use" >&2
  exit 1
fi
((SECONDS - started < 5)) || { echo "the second process waited for the profile" >&2; exit 1; }
grep -q "is in use by another process" "$LARKSPUR_DEBUG_LOG" ||
  { echo "no debug line says the profile is in use:" >&2; cat "$LARKSPUR_DEBUG_LOG" >&2; exit 1; }
wait "$HOLDER" || true
HOLDER=
# The profile is whole: the login is still there.
expect_eval 'Lksp_Navigate ( "@SITE/members/index.html" ) & Lksp_GetTitle' "Larkspur examples"
