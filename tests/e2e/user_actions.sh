#!/bin/bash
# Acting on pages as a person does, through `larkspur eval` on both engines: frames in frames,
# the status of a load, the states and texts waited for, a box a script makes after the page has
# loaded (the actions wait for it), typing and keys (maxlength, the events in their order, Enter
# submitting its form), the mouse, and the viewport's media queries. The embedded engine runs no
# script: what a script builds is never there, and what needs a pointer says so.
SITE_ROOT="$(dirname "$0")/pages"
source "$(dirname "$0")/example_site.bash" "$1" "$2"
ENGINE=${LARKSPUR_BROWSER:-embedded}
on() { [[ $ENGINE == "$1" ]]; }
OPEN='Lksp_Navigate ( "@SITE/user_actions.html" )'

# A frame in a frame, chosen one level at a time; "" goes back to the top document. A match that
# is no frame is error 17, a position with no match leaves the result empty.
expect_eval 'Lksp_Navigate ( "@SITE/nested_frames.html" ) & Lksp_SelectFrame ( "#outer" ; 0 ) &
  Lksp_GetTitle & "|" & Lksp_SelectFrame ( "iframe" ; 0 ) & Lksp_GetTitle & "|" &
  Lksp_GetBySelector ( "#deep" ; 0 ; 1 ) & "|" & Lksp_SelectFrame ( "" ; 0 ) & Lksp_GetTitle & "|" &
  Lksp_SelectFrame ( "h1" ; 0 ) & Get ( LastError ) & "|" & Lksp_SelectFrame ( "iframe" ; 5 ) & "|" &
  Lksp_TargetFrame ( 1 ) & Lksp_SelectFrame ( "iframe" ; 0 ) & Lksp_GetTitle & "|" &
  Lksp_TargetFrame ( "" ) & Lksp_GetTitle' \
  "1Outer frame|1Inner frame|Two frames down|1Nested frames|?17||1Inner frame|Nested frames" 1

# A click in the frame of a frame lands there, as a user's pointer would.
expect_eval 'Lksp_Navigate ( "@SITE/nested_frames.html" ) & Lksp_SelectFrame ( "#outer" ; 0 ) &
  Lksp_SelectFrame ( "iframe" ; 0 ) & Lksp_Mouse ( "#onward" ; 0 ; "click" ) & Lksp_GetTitle' \
  "111Second page"

# The status of each kind of load: a page, a 404, an address of no HTTP answer, a refused
# connection (error 19, the reason in the debug log; the window shows its error page).
"$BIN/larkspur-test-site" --root "$SITE_ROOT" --port-file "$WORK/closed-port" >/dev/null &
closed_pid=$!
for _ in $(seq 200); do [[ -s $WORK/closed-port ]] && break; sleep 0.05; done
kill "$closed_pid"
wait "$closed_pid" 2>/dev/null || true
CLOSED="http://127.0.0.1:$(cat "$WORK/closed-port")/"
expect_eval 'Lksp_Navigate ( "@SITE/second.html" ) & Lksp_GetStatus & "|" &
  Lksp_Navigate ( "@SITE/no-such-page.html" ) & Lksp_GetStatus & "|" &
  Lksp_Navigate ( "data:text/html,<p>here" ) & Lksp_GetStatus & "|" &
  Lksp_Navigate ( "'"$CLOSED"'" ) & Lksp_GetStatus & Get ( LastError ) & "|" & Lksp_GetURL' \
  "200|404|0|?19|$CLOSED" 1
grep -q "^Lksp_GetStatus: the page could not be loaded: ." "$LARKSPUR_DEBUG_LOG"

# The states of Lksp_WaitFor, its text and script siblings; a state it does not know is error 17.
if on chromium; then made=1 script=11; else made=0 script='?'; fi
expect_eval "$OPEN"' & Lksp_WaitFor ( "#made" ; 3 ) & Lksp_WaitFor ( "#hidden-text" ; 0 ; "visible" ) &
  Lksp_WaitFor ( "#hidden-text" ; 0 ; "hidden" ) & Lksp_WaitFor ( "#query" ; 0 ; "visible" ) &
  Lksp_WaitFor ( "#none" ; 0 ; "detached" ) & Lksp_WaitFor ( "#query" ; 0 ; "detached" ) & "|" &
  Lksp_WaitForText ( "p" ; "Index loaded" ; 3 ) & Lksp_WaitForText ( "p" ; "Not seen" ; 0 ) & "|" &
  Lksp_WaitFor ( "#query" ; 0 ; "shown" ) & Get ( LastError )' \
  "${made}0111${made:+0}|${made}0|?17" 1
if on chromium; then
  expect_eval "$OPEN"' & Lksp_WaitForScript ( "window.indexReady === true" ; 3 ) &
    Lksp_WaitForScript ( "Promise.resolve(0)" ; 1 ) & "|" &
    Lksp_WaitForScript ( "missingName" ; 1 ) & Get ( LastError )' "10|?30" 1
else
  expect_eval "$OPEN"' & Lksp_WaitForScript ( "1" ; 1 ) & Get ( LastError )' "?9" 1
fi

# The box a script makes 400 ms after the load: the actions wait for it (Chromium); on the
# embedded engine it never comes, and nothing waits. Its page reacts to keyup only.
if on chromium; then
  expect_eval "$OPEN"' & Lksp_Type ( "#made" ; 0 ; "rust" ) & "|" & Lksp_GetTitle' "1|keyup: rust"
  LARKSPUR_AUTO_WAIT=0 expect_eval "$OPEN"' & Lksp_SetValue ( "#made" ; 0 ; "x" ) & "|" &
    Lksp_GetTitle' "|User actions"
else
  expect_eval "$OPEN"' & Lksp_Type ( "#made" ; 0 ; "rust" ) & "|" & Lksp_GetTitle' "|User actions"
fi

# Typing: maxlength kept, a key taken back, the events of each key in order and trusted
# (Chromium); Enter submits the form by its default button, also on the embedded engine.
expect_eval "$OPEN"' & Lksp_Type ( "#query" ; 0 ; "hello world" ) & "|" &
  Lksp_GetInputTagText ( "search" ; "q" ) & "|" & Lksp_Press ( "#query" ; 0 ; "Backspace" ) &
  Lksp_GetInputTagText ( "search" ; "q" ) & "|" & Lksp_Type ( "#notes" ; 0 ; "a¶b" ) &
  Lksp_Press ( "#query" ; 0 ; "Enter" ) & Lksp_GetURL' \
  "1|hello wo|1hello w|11$SITE/second.html?q=hello+w&notes=a%0D%0Ab"
if on chromium; then
  expect_eval "$OPEN"' & Lksp_Type ( "#query" ; 0 ; "hi" ) & Lksp_ExecScript ( "typingLog.join(\" \")" )' \
    "1keydown:h keypress:h beforeinput input keyup:h keydown:i keypress:i beforeinput input keyup:i"
  expect_eval "$OPEN"' & Lksp_Type ( "#query" ; 0 ; "abc" ) & Lksp_Press ( "#query" ; 0 ; "Control+A" ) &
    Lksp_Press ( "#query" ; 0 ; "Backspace" ) & "|" & Lksp_GetInputTagText ( "search" ; "q" ) & "|" &
    Lksp_Press ( "#query" ; 0 ; "Shift+Tab" ) & Lksp_Press ( "#query" ; 0 ; "Escape" )' "111||11"
else
  # Shortcuts and moving the focus need what the engine does not keep: 0 and a debug line.
  expect_eval "$OPEN"' & Lksp_Press ( "#query" ; 0 ; "Control+A" ) & Lksp_Press ( "#query" ; 0 ; "Tab" )' "00"
  grep -q "^Lksp_Press: the browser engine cannot do this key" "$LARKSPUR_DEBUG_LOG"
fi
# A form without a submit button and with one field is submitted by Enter too; a key that is no
# key is error 17; a button takes keys on Chromium as it would from its user, while the embedded
# engine, which types only into text controls, answers error 17.
expect_eval "$OPEN"' & Lksp_Type ( "#only" ; 0 ; "one¶" ) & Lksp_GetURL & "|" & '"$OPEN"' &
  Lksp_Press ( "#query" ; 0 ; "Enterr" ) & Get ( LastError ) & "|" &
  Lksp_Type ( "#twice" ; 0 ; "x" ) & Get ( LastError )' \
  "1$SITE/second.html?only=one|?17|$(on chromium && echo 10 || echo '?17')" 1

# The mouse: a double click, a hover that shows a menu its style hides, a click that follows a
# link; the embedded engine clicks and says it cannot do the others.
if on chromium; then
  expect_eval "$OPEN"' & Lksp_Mouse ( "#twice" ; 0 ; "dblclick" ) & Lksp_GetTitle & "|" &
    Lksp_Mouse ( "#trigger" ; 0 ; "hover" ) & Lksp_WaitFor ( "#menu a" ; 2 ; "visible" ) & "|" &
    Lksp_Mouse ( "#menu a" ; 0 ; "click" ) & Lksp_GetTitle & "|" & Lksp_Mouse ( "h1" ; 0 ; "wave" ) &
    Get ( LastError )' "1double clicked|11|1Second page|?17" 1
  # In a frame of another site (a process of its own), the pointer lands where its user's would.
  expect_eval 'Lksp_Navigate ( "@SITE/script_frames.html" ) & Lksp_WaitFor ( "iframe[name=other]" ; 5 ) &
    Lksp_SelectFrame ( "iframe[name=other]" ; 0 ) &
    Lksp_ExecScript ( "document.querySelector(\"h1\").onclick = () => { document.title = \"hit\"; }; 1" ) &
    Lksp_Mouse ( "h1" ; 0 ; "click" ) & Lksp_GetTitle' "1111hit"
else
  expect_eval "$OPEN"' & Lksp_Mouse ( "#twice" ; 0 ; "dblclick" ) & Lksp_Mouse ( "#trigger" ; 0 ; "hover" ) &
    "|" & Lksp_Mouse ( "#menu a" ; 0 ; "click" ) & Lksp_GetTitle' "00|1Second page"
  grep -q "^Lksp_Mouse: the browser engine cannot do this mouse action" "$LARKSPUR_DEBUG_LOG"
fi

# The viewport, 1280x720 unless set, as the page's media queries see it on both engines.
READ='Lksp_Navigate ( "@SITE/viewport.html" ) & Substitute ( Lksp_GetBySelector ( "body" ; 0 ; 1 ) ; ¶ ; "" )'
expect_eval "$READ" "widelandscape"
LARKSPUR_VIEWPORT=800x1000 expect_eval "$READ" "narrow"

# A password typed key by key stays out of the host's trace, as one that Lksp_InputText puts in.
cat >"$WORK/type.lks" <<'LKS'
Lksp_Navigate ( "data:text/html,<input type=password id=p>" )
Lksp_Type ( "#p" ; 0 ; "hunter2" )
LKS
"$BIN/larkspur" run --trace "$WORK/type.lks" >/dev/null 2>"$WORK/type.trace"
if grep -q hunter2 "$WORK/type.trace"; then
  echo "the typed password shows in the trace:" >&2
  cat "$WORK/type.trace" >&2
  exit 1
fi
grep -qF 'Lksp_Type ( "#p" ; 0 ; "<secret>" )' "$WORK/type.trace"
