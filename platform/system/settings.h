// The settings of Larkspur: environment variables, each with one entry in setting_table.h (its
// name, default, unit and meaning), read here through that entry.
#pragma once

#include <string>

#include "platform/system/setting_table.h"

namespace settings {

// The setting's value, or its fallback when the variable is unset or empty.
std::string Text(const Setting& setting);
// The setting as a non-negative integer, its fallback when unset, empty or not a number. A number
// too large for a long stands at LONG_MAX, never wraps.
long Number(const Setting& setting);
// A setting in seconds (Number) as milliseconds, LONG_MAX for a number of seconds whose
// milliseconds a long cannot hold.
long Milliseconds(const Setting& setting);
// The number the setting stands at when the variable is unset (its fallback).
long Fallback(const Setting& setting);
// Whether the variable is set (and not empty): the user chose, whatever the fallback.
bool IsSet(const Setting& setting);

// By a variable's name and a fallback of the caller's: for the variables of the system (HOME...),
// which are no settings of Larkspur. A setting of Larkspur is read through its entry above.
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

// LARKSPUR_USER_AGENT: the User-Agent of every request both engines make (downloads too), and
// Chromium's navigator.userAgent; "" when unset, each engine then sends its own.
std::string UserAgent();

// LARKSPUR_CA_FILE: a PEM file of certificate authorities trusted besides the system's (by both
// engines, and by anything else of the tree that verifies a server); "" when unset.
std::string CaFile();

// LARKSPUR_INSECURE: "1" (or "true", "yes") accepts any server certificate; anything else, or
// unset, verifies them.
bool Insecure();

// LARKSPUR_PROXY: http://, https:// or socks5:// with an optional user:password@; "" when unset
// (then http_proxy, https_proxy, all_proxy and no_proxy are read as curl reads them).
std::string Proxy();

}  // namespace settings
