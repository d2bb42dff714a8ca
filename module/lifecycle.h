// The host's lifecycle messages: start, shutdown, preferences, and the strings it asks for.
#pragma once

#include <cstdint>

#include "host/api/fmx_host.h"
#include "platform/system/win32.h"

// The answer of a successful start.
constexpr int32_t kInitAccepted = 51;
constexpr int32_t kInitBadVersion = -1;
constexpr int32_t kInitNoPreference = -2;

// Checks the version (50..255), loads the preference (creating the key with the default
// pattern when missing), registers the function table and removes four functions again.
// Host failures raise HostException; the functions registered so far are then removed.
int32_t InitPlugin(uint16_t version);
// Unregisters every function id; releases nothing else.
void ShutdownPlugin();
// Runs the preferences dialog and saves an accepted pattern when the key exists.
void RunPreferences();
// Copies string `id` (131 is served from entry 1) into `buffer`, at most `size` units with the
// terminating zero; returns the units copied. An id without an entry gives "".
int LoadPluginString(unsigned id, uint32_t size, WCHAR* buffer);
// Which part of a function's string LoadFunctionString gives: the name (the text up to its first
// "("), or the whole prototype.
enum class FunctionStringPart { kName, kPrototype };
// Fills `text` with that part of string `id`.
void LoadFunctionString(unsigned id, FMX_Text* text, FunctionStringPart part);
