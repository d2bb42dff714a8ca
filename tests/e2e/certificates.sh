#!/bin/bash
# A TLS site whose certificates come from a test authority made here with openssl: refused by
# default with the reason in the debug lines, read with LARKSPUR_CA_FILE and with
# LARKSPUR_INSECURE=1; an expired certificate and one for another host are refused even with the
# authority trusted.
source "$(dirname "$0")/example_site.bash" "$1" "$2"
TLS_PIDS=()
stop_tls() {
  for pid in "${TLS_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  stop_site
}
trap stop_tls EXIT

cd "$WORK"
printf '<!DOCTYPE html><title>Secret page</title><p>inside\n' >page.html
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -subj "/CN=Larkspur Test CA" \
  -days 2 2>/dev/null
# certificate NAME SAN DAYS: a key and a certificate of the authority (negative days: expired).
certificate() {
  openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "/CN=$1" 2>/dev/null
  printf 'subjectAltName=%s\n' "$2" >"$1.ext"
  openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -out "$1.pem" \
    -days "$3" -extfile "$1.ext" 2>/dev/null
}
certificate good IP:127.0.0.1 2
certificate expired IP:127.0.0.1 -1
certificate elsewhere DNS:elsewhere.example 2
# serve NAME: an HTTPS server of this folder on a free loopback port; sets ADDRESS.
serve() {
  openssl s_server -accept 127.0.0.1:0 -cert "$1.pem" -key "$1.key" -WWW >"$1.out" 2>&1 &
  TLS_PIDS+=($!)
  for _ in $(seq 100); do
    grep -q '^ACCEPT' "$1.out" && break
    sleep 0.05
  done
  ADDRESS=https://$(grep -o '127\.0\.0\.1:[0-9]*' "$1.out")
}
serve good
GOOD=$ADDRESS
serve expired
EXPIRED=$ADDRESS
serve elsewhere
ELSEWHERE=$ADDRESS

# title_of ADDRESS [SETTING=VALUE...]: the title of the page a fresh process shows there.
title_of() {
  local address=$1
  shift
  env "$@" "$BIN/larkspur" eval "Lksp_Navigate ( \"$address/page.html\" ) & Lksp_GetTitle"
}
# expect_refused ADDRESS REASON [SETTING=VALUE...]: an error page, and the reason in the log.
expect_refused() {
  local address=$1 reason=$2 title
  shift 2
  : >"$LARKSPUR_DEBUG_LOG"
  title=$(title_of "$address" "$@")
  if [[ $title == "Secret page" ]]; then
    echo "$address was read with $*; it should have been refused ($reason)" >&2
    exit 1
  fi
  if ! grep -q "certificate refused ($reason)" "$LARKSPUR_DEBUG_LOG"; then
    echo "no debug line naming '$reason' for $address:" >&2
    cat "$LARKSPUR_DEBUG_LOG" >&2
    exit 1
  fi
}
expect_read() {
  local address=$1 title
  shift
  title=$(title_of "$address" "$@")
  if [[ $title != "Secret page" ]]; then
    echo "$address with $* showed '$title', not the page" >&2
    cat "$LARKSPUR_DEBUG_LOG" >&2
    exit 1
  fi
}

expect_refused "$GOOD" "unknown issuer"
expect_read "$GOOD" LARKSPUR_CA_FILE="$WORK/ca.pem"
: >"$LARKSPUR_DEBUG_LOG"
expect_read "$GOOD" LARKSPUR_INSECURE=1
grep -q "accepted unverified (LARKSPUR_INSECURE)" "$LARKSPUR_DEBUG_LOG" ||
  { echo "no debug line for the page accepted unverified" >&2; exit 1; }
expect_refused "$EXPIRED" "expired" LARKSPUR_CA_FILE="$WORK/ca.pem"
expect_refused "$ELSEWHERE" "wrong host" LARKSPUR_CA_FILE="$WORK/ca.pem"
