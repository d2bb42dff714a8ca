// Every setting of Larkspur, one entry each: the environment variable (most also an option of
// the larkspur program, which sets the variable before it loads a plug-in), the value the code
// takes when it is unset or empty, the default as the documentation shows it, its unit and what
// it means. The code reads a setting through its entry (settings.h), never by a name and a
// default of its own; `larkspur --help`, the manual page and the README are checked against this
// table (host/program/settings_documentation_test.cpp).
#pragma once

namespace settings {

struct Setting {
  const char* name;
  const char* fallback;  // what the code takes when the variable is unset or empty ("": none)
  const char* shown;     // the default, as --help, the manual page and the README write it
  const char* unit;      // "seconds", "bytes", or "" for a word, a name or a path
  const char* meaning;
};

inline constexpr Setting kBrowser = {"LARKSPUR_BROWSER", "embedded", "embedded", "",
                                     "the browser engine: embedded or chromium"};
inline constexpr Setting kChromium = {"LARKSPUR_CHROMIUM", "", "chromium found on PATH", "",
                                      "the Chromium binary"};
inline constexpr Setting kCdpEndpoint = {"LARKSPUR_CDP_ENDPOINT", "", "unset", "",
                                         "the DevTools endpoint of a running browser to attach to"};
inline constexpr Setting kHeadless = {"LARKSPUR_HEADLESS", "", "headless unless a display is set",
                                      "", "1 or 0: Chromium headless or not"};
inline constexpr Setting kCodePage = {"LARKSPUR_CODEPAGE", "UTF-8", "UTF-8", "",
                                      "the ANSI code page of text between host and browser"};
inline constexpr Setting kWaitLimit = {
    "LARKSPUR_WAIT_LIMIT", "300", "300", "seconds",
    "how long a page may take to finish loading, and a process waits for another that "
    "holds the data file; 0: no limit"};
inline constexpr Setting kDebugLog = {"LARKSPUR_DEBUG_LOG", "", "unset", "",
                                      "where debug lines go: a file, or - for standard error; "
                                      "unset, they are discarded"};
inline constexpr Setting kDebugLogLevel = {
    "LARKSPUR_DEBUG_LOG_LEVEL", "info", "info", "",
    "info or trace: trace adds object addresses, interface names and status numbers"};
inline constexpr Setting kChromiumTrace = {
    "LARKSPUR_CHROMIUM_TRACE", "", "unset", "",
    "1: the Chromium engine's DevTools messages go to the debug lines too, typed values withheld"};
inline constexpr Setting kDialogs = {
    "LARKSPUR_DIALOGS", "accept", "accept", "",
    "accept or dismiss: how the dialogs a page opens are answered"};
inline constexpr Setting kData = {"LARKSPUR_DATA", "", "unset", "",
                                  "the data file of records, an SQLite database"};
inline constexpr Setting kConnectTimeout = {"LARKSPUR_CONNECT_TIMEOUT", "10", "10", "seconds",
                                            "how long connecting to a server may take"};
inline constexpr Setting kLoadTimeout = {
    "LARKSPUR_LOAD_TIMEOUT", "60", "60", "seconds",
    "how long a page load may take, never more than the wait limit"};
inline constexpr Setting kMaxPageBytes = {"LARKSPUR_MAX_PAGE_BYTES", "67108864", "67108864",
                                          "bytes",
                                          "the largest page or download the embedded engine takes"};
inline constexpr Setting kAutoWait = {
    "LARKSPUR_AUTO_WAIT", "5", "5", "seconds",
    "how long an action on an element found by a selector waits for it, 0: no wait"};
inline constexpr Setting kViewport = {"LARKSPUR_VIEWPORT", "1280x720", "1280x720", "",
                                      "the page's viewport, WIDTHxHEIGHT in CSS pixels"};
inline constexpr Setting kReport = {"LARKSPUR_REPORT", "", "unset", "",
                                    "the HTML report of every run"};
inline constexpr Setting kReportPictures = {
    "LARKSPUR_REPORT_PICTURES", "changes", "changes", "",
    "changes, errors or none: when a report shows the page"};
inline constexpr Setting kProfile = {
    "LARKSPUR_PROFILE", "", "unset", "",
    "a folder that keeps the browser's session (cookies) from one run to the next, one process "
    "at a time"};
inline constexpr Setting kUserAgent = {
    "LARKSPUR_USER_AGENT", "", "each engine's own", "",
    "the user agent of every request of both engines, downloads included"};
inline constexpr Setting kCaFile = {
    "LARKSPUR_CA_FILE", "", "unset", "",
    "a PEM file of certificate authorities trusted besides the system's"};
inline constexpr Setting kInsecure = {
    "LARKSPUR_INSECURE", "0", "0", "",
    "1: any server certificate is accepted, with a debug line for each page so accepted"};
inline constexpr Setting kProxy = {
    "LARKSPUR_PROXY", "", "unset", "",
    "the proxy of every request: http://, https:// or socks5://, with an optional "
    "user:password@; unset, the *_proxy variables as curl reads them; loopback never goes "
    "through a proxy"};
inline constexpr Setting kConfigHome = {"XDG_CONFIG_HOME", "", "~/.config", "",
                                        "where the per-user store lives"};
inline constexpr Setting kStateHome = {"XDG_STATE_HOME", "", "~/.local/state", "",
                                       "where the REPL keeps its history"};

// The table, in the order the documentation lists the settings.
inline constexpr const Setting* kAllSettings[] = {
    &kBrowser,        &kChromium,       &kCdpEndpoint,   &kHeadless,      &kCodePage,
    &kWaitLimit,      &kDebugLog,       &kDebugLogLevel, &kChromiumTrace, &kDialogs,
    &kConnectTimeout, &kLoadTimeout,    &kMaxPageBytes,  &kAutoWait,      &kViewport,
    &kReport,         &kReportPictures, &kData,          &kProfile,       &kUserAgent,
    &kCaFile,         &kInsecure,       &kProxy,         &kConfigHome,    &kStateHome,
};

}  // namespace settings
