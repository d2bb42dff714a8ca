#!/bin/bash
# A page from the network cannot open local files, on either engine: a link, a form's action, a
# meta refresh and a frame that point at a file: address leave the secret unread. The user
# (Lksp_Navigate) still opens it.
SITE_ROOT=$(mktemp -d)
secret="file://$SITE_ROOT/secret.html"
echo '<p id=secret>the secret</p>' >"$SITE_ROOT/secret.html"
echo "<a href='$secret'>secret</a>" >"$SITE_ROOT/link.html"
echo "<form name=f action='$secret'><input type=submit name=go value=Go></form>" >"$SITE_ROOT/form.html"
echo "<meta http-equiv=refresh content='0; url=$secret'><p>refreshing</p>" >"$SITE_ROOT/refresh.html"
echo "<p>framed</p><iframe src='$secret'></iframe>" >"$SITE_ROOT/frame.html"
source "$(dirname "$0")/example_site.bash" "$1" "$2"
trap 'stop_site; rm -rf "$SITE_ROOT"' EXIT

# Each page, then what the window shows a moment later: its address and whether the secret shows.
{
  echo "Set Variable [ \$\$site ; Value: \"$SITE\" ]"
  echo 'Lksp_Navigate ( $$site & "/link.html" ) & Lksp_Click ( "a" ; 0 )'
  echo 'Pause/Resume Script [ Duration (seconds): 0.3 ]'
  echo 'Show Custom Dialog [ "link" ; Lksp_GetURL & " " & PatternCount ( Lksp_GetHTML ( "body" ; "1" ) ; "the secret" ) ]'
  echo 'Lksp_Navigate ( $$site & "/form.html" ) & Lksp_Button ( "f" ; "go" )'
  echo 'Pause/Resume Script [ Duration (seconds): 0.3 ]'
  echo 'Show Custom Dialog [ "form" ; Lksp_GetURL & " " & PatternCount ( Lksp_GetHTML ( "body" ; "1" ) ; "the secret" ) ]'
  echo 'Lksp_Navigate ( $$site & "/refresh.html" )'
  echo 'Pause/Resume Script [ Duration (seconds): 0.3 ]'
  echo 'Show Custom Dialog [ "refresh" ; Lksp_GetURL & " " & PatternCount ( Lksp_GetHTML ( "body" ; "1" ) ; "the secret" ) ]'
  echo 'Lksp_Navigate ( $$site & "/frame.html" )'
  echo 'Pause/Resume Script [ Duration (seconds): 0.3 ]'
  echo 'Lksp_TargetFrame ( 0 )'
  echo 'Show Custom Dialog [ "frame" ; PatternCount ( Lksp_GetHTML ( "p" ; "1" ) ; "the secret" ) ]'
  echo "Lksp_Navigate ( \"$secret\" )"
  echo 'Show Custom Dialog [ "typed" ; Lksp_GetHTMLItem ( "p" ; 0 ; "1" ) ]'
} >"$WORK/local_files.lks"

if ! "$BIN/larkspur" run "$WORK/local_files.lks" >"$WORK/out" 2>"$WORK/err"; then
  echo "the script failed:" >&2
  cat "$WORK/out" "$WORK/err" >&2
  exit 1
fi
expected="link: $SITE/link.html 0
form: $SITE/form.html 0
refresh: $SITE/refresh.html 0
frame: 0
typed: the secret"
if [[ $(cat "$WORK/out") != "$expected" ]]; then
  echo "printed:" >&2
  cat "$WORK/out" >&2
  echo "expected:" >&2
  echo "$expected" >&2
  cat "$WORK/err" "$LARKSPUR_DEBUG_LOG" >&2 2>/dev/null || true
  exit 1
fi

# A path without a scheme that names a file there (here relative to the working folder, with a
# space, a "#" and a "?" in its name) opens that file, where it was read as a host name.
mkdir -p "$WORK/my pages"
echo '<title>Mine</title>' >"$WORK/my pages/a#b?.html"
typed=$(cd "$WORK" && "$BIN/larkspur" eval 'Lksp_Navigate ( "my pages/a#b?.html" ) & Lksp_GetTitle & " " & Lksp_GetURL' 2>"$WORK/err")
[[ $typed == "Mine file://$WORK/my%20pages/a%23b%3F.html" ]] ||
  { echo "a typed path: $typed" >&2; cat "$WORK/err" >&2; exit 1; }
