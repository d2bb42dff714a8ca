// The settings of Larkspur: environment variables, each also a command-line option of the
// larkspur program (which sets the variable before it loads a plug-in).
//   LARKSPUR_BROWSER       embedded (default) or chromium
//   LARKSPUR_CHROMIUM      the Chromium binary (default: found on PATH)
//   LARKSPUR_CDP_ENDPOINT  DevTools endpoint of a running browser to attach to
//   LARKSPUR_HEADLESS      1/0: headless Chromium (default: headless unless a display is set)
//   LARKSPUR_CODEPAGE      the ANSI code page (default UTF-8)
//   LARKSPUR_WAIT_LIMIT    seconds a page may take to complete, and a process waits for another
//                          holding the data file (default 300, 0 = no limit)
//   LARKSPUR_DEBUG_LOG     debug sink: a file, "-" for standard error, unset = discarded
//   LARKSPUR_DEBUG_LOG_LEVEL  info (default) or trace: trace adds object addresses, interface
//                          names and status numbers to the debug lines
//   LARKSPUR_DIALOGS       accept (default) or dismiss: how a page's dialogs are answered
//   LARKSPUR_REPORT        the HTML report of every larkspur run (host/report, default none)
//   LARKSPUR_REPORT_PICTURES  changes (default), errors or none: when a report shows the page
//   LARKSPUR_DATA          the data file of records, an SQLite database (default: none)
//   LARKSPUR_CONNECT_TIMEOUT  seconds to connect to a server (default 10)
//   LARKSPUR_LOAD_TIMEOUT  seconds a page load may take (default 60, never more than the wait
//   limit) LARKSPUR_MAX_PAGE_BYTES  the largest page the embedded engine loads (default 64 MiB)
//   LARKSPUR_AUTO_WAIT     seconds a selector action waits for its element (default 5, 0 = none)
//   LARKSPUR_VIEWPORT      WIDTHxHEIGHT of the page's viewport in CSS pixels (default 1280x720)
//   XDG_CONFIG_HOME        where the per-user store lives (default ~/.config)
#pragma once

#include <string>

namespace settings {

// The variable's value, or `fallback` when it is unset or empty.
std::string Text(const char* name, const char* fallback);
// The variable as a non-negative integer, or `fallback` when unset, empty or not a number. A
// number too large for a long stands at LONG_MAX, never wraps.
long Number(const char* name, long fallback);
// A setting in seconds (Number) as milliseconds, LONG_MAX for a number of seconds whose
// milliseconds a long cannot hold.
long Milliseconds(const char* name, long fallback_seconds);

// LARKSPUR_DIALOGS: whether the dialogs a page opens (alert, confirm, prompt, the leave-page
// question) are accepted (a prompt with its default text) or dismissed. Accepted unless it says
// "dismiss"; any other value than "accept" writes one debug line saying so.
bool AcceptDialogs();

// LARKSPUR_AUTO_WAIT in milliseconds: how long an action on an element found by a selector waits
// for it to be there, visible and enabled (default 5 seconds; 0: it does not wait).
long AutoWaitMilliseconds();

// LARKSPUR_VIEWPORT: the size of the page's viewport, "WIDTHxHEIGHT" in CSS pixels, each from 1
// to 10000. Anything else gives the default, 1280x720, and one debug line saying so.
struct Viewport {
  int width;
  int height;
};
Viewport PageViewport();

// LARKSPUR_DEBUG_LOG_LEVEL is "trace": debug lines may name what only a developer reads (object
// addresses, interface names, status numbers); otherwise they say what a user asked and found.
bool TraceDetail();

}  // namespace settings
