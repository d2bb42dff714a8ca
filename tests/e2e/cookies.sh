#!/bin/bash
# Lksp_SetCookie, Lksp_GetCookies and Lksp_ClearCookies: a table of Set-Cookie texts, the address
# each came from, an address asked about, and what each engine must answer: the status of each
# Lksp_SetCookie (0 set, 17 refused) and the cookies sent there, in the order they are sent. The
# Chromium engine's answers are the browser's own (it keeps and matches the cookies); the embedded
# engine's must be the same. Then a cookie a real answer set, and clearing.
source "$(dirname "$0")/example_site.bash" "$1" "$2"

# FROM | SET-COOKIE [^ SET-COOKIE...] | ASKED | STATUSES | SENT (comma-separated)
ROWS=(
  "http://a.example.test/|id=1|http://a.example.test/x|0|id=1"
  "http://a.example.test/|id=1|http://b.a.example.test/|0|"
  "http://a.example.test/|id=1; Domain=example.test|http://b.example.test/|0|id=1"
  "http://a.example.test/|id=1; Domain=.A.Example.Test|http://b.a.example.test/|0|id=1"
  "http://a.example.test/|id=1; Domain=other.test|http://other.test/|17|"
  "http://a.example.test/|id=1; Domain=test|http://b.test/|17|"
  "http://a.example.test/docs/page|id=1|http://a.example.test/docs/x|0|id=1"
  "http://a.example.test/docs/page|id=1|http://a.example.test/other|0|"
  "http://a.example.test/|id=1; Path=/docs|http://a.example.test/docsx|0|"
  "http://a.example.test/|id=1; Path=/docs|http://a.example.test/docs/x|0|id=1"
  "http://a.example.test/|id=1; Path=docs|http://a.example.test/x|0|id=1"
  "https://a.example.test/|id=1; Secure|http://a.example.test/|0|"
  "https://a.example.test/|id=1; Secure|https://a.example.test/|0|id=1"
  "http://a.example.test/|id=1; Secure|http://a.example.test/|17|"
  "http://127.0.0.1/|id=1; Secure|http://127.0.0.1/|0|id=1"
  "http://a.example.test/|id=1; HttpOnly|http://a.example.test/|0|id=1"
  "http://a.example.test/|id=1; SameSite=None|http://a.example.test/|17|"
  "https://a.example.test/|id=1; SameSite=None; Secure|https://a.example.test/|0|id=1"
  "http://a.example.test/|id=1; SameSite=Strict|http://a.example.test/|0|id=1"
  "http://a.example.test/|id=1; Expires=Thu, 01 Jan 1970 00:00:01 GMT|http://a.example.test/|0|"
  "http://a.example.test/|id=1; Expires=Fri, 01 Jan 2100 00:00:00 GMT|http://a.example.test/|0|id=1"
  "http://a.example.test/|id=1; Max-Age=0|http://a.example.test/|0|"
  "http://a.example.test/|id=1; Max-Age=3600; Expires=Thu, 01 Jan 1970 00:00:01 GMT|http://a.example.test/|0|id=1"
  "http://a.example.test/|a=1 ^ b=2; Path=/docs ^ c=3|http://a.example.test/docs/x|0,0,0|b=2,a=1,c=3"
  "http://a.example.test/|a=1 ^ b=2 ^ a=3|http://a.example.test/|0,0,0|b=2,a=3"
  "http://a.example.test/|a=1 ^ b=2 ^ a=1; HttpOnly|http://a.example.test/|0,0,0|a=1,b=2"
  "http://a.example.test/|a=1 ^ a=; Max-Age=0|http://a.example.test/|0,0|"
  "http://a.example.test/|a=1; Domain=example.test ^ a=2|http://a.example.test/|0,0|a=1,a=2"
  "https://a.example.test/|__Host-id=1; Secure; Path=/|https://a.example.test/|0|__Host-id=1"
  "https://a.example.test/|__Host-id=1; Secure; Path=/; Domain=example.test|https://a.example.test/|17|"
  "https://a.example.test/|__Secure-id=1|https://a.example.test/|17|"
  "http://127.0.0.1:8080/|id=1; Domain=127.0.0.1|http://127.0.0.1:9090/|0|id=1"
  "http://a.example.test/|justvalue|http://a.example.test/|0|justvalue"
  "http://a.example.test/|  spaced = out  ; path = /|http://a.example.test/|0|spaced=out"
  "http://a.example.test/|=|http://a.example.test/|17|"
)

failures=0
for row in "${ROWS[@]}"; do
  IFS='|' read -r from sets asked statuses sent <<<"$row"
  calculation='Lksp_ClearCookies & "|"'
  IFS='^' read -ra texts <<<"$sets"
  separator=
  for text in "${texts[@]}"; do
    text=${text# }
    text=${text% }
    calculation+=" & \"$separator\" & Lksp_SetCookie ( \"$from\" ; \"${text//\"/\\\"}\" ) & \":\" & Get ( LastError )"
    separator=,
  done
  calculation+=" & \"|\" & Lksp_GetCookies ( \"$asked\" )"
  got=$("$BIN/larkspur" eval "$calculation" 2>>"$WORK/eval.err" | tr '\r' ',') || true
  # The browser lists the cookies of one path length in the order of its store, not always the
  # order it sends them in (checked below with a real request): compared as a set there.
  if [[ ${LARKSPUR_BROWSER:-embedded} == chromium && $sent == *,* ]]; then
    got=${got%|*}\|$(tr ',' '\n' <<<"${got##*|}" | sort | paste -sd,)
    sent=$(tr ',' '\n' <<<"$sent" | sort | paste -sd,)
  fi
  # A set cookie gives 1 and no error, a refused one nothing and error 17.
  expected=$(sed -e 's/\b0\b/1:0/g' -e 's/\b17\b/?:17/g' <<<"$statuses")
  if [[ $got != "1|$expected|$sent" ]]; then
    echo "from $from, set [$sets], asked $asked: got '$got', expected '1|$expected|$sent'" >&2
    failures=$((failures + 1))
  fi
done
if ((failures > 0)); then
  grep -i cookie "$LARKSPUR_DEBUG_LOG" >&2 || true
  exit 1
fi

# A cookie set by a real answer is one of the engine's, and clearing forgets it.
expect_eval 'Lksp_Navigate ( "@SITE/set-cookie?visit=42" ) & Lksp_GetCookies ( "@SITE/any" ) & "|" &
  Lksp_ClearCookies & "|" & Lksp_GetCookies ( "@SITE/any" )' "visit=42|1|"
# The order a real request carries them: longer paths first, then the older, a new value making a
# cookie new and the same value keeping its place.
order=$("$BIN/larkspur" eval "Lksp_SetCookie ( \"$SITE/\" ; \"b=2\" ) & Lksp_SetCookie ( \"$SITE/\" ; \"a=1\" ) &
  Lksp_SetCookie ( \"$SITE/\" ; \"c=3\" ) & Lksp_SetCookie ( \"$SITE/\" ; \"b=9\" ) &
  Lksp_SetCookie ( \"$SITE/\" ; \"a=1; HttpOnly\" ) &
  Lksp_SetCookie ( \"$SITE/\" ; \"d=4; Path=/show-cookies\" ) &
  \"|\" & Lksp_Navigate ( \"$SITE/show-cookies\" ) & Lksp_GetHTML ( \"pre\" ; 1 )" | tr -d '\r\n')
# (a text page is shown as a pre whose text ends in a line end)
if [[ $order != "111111|d=4; a=1; c=3; b=9" ]]; then
  echo "the site received the cookies as: $order" >&2
  exit 1
fi
# An address that is not http or https is the caller's mistake (17).
expect_eval 'Lksp_GetCookies ( "ftp://a.example.test/" ) & Get ( LastError )' "?17" 1
