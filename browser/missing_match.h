// What a look-up that found nothing tells its caller: what was asked and what the page holds,
// and, once per page, that the page's scripts did not run (the engine runs none), which is
// what leaves a page built by script empty.
#pragma once

#include <cstdint>

#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"

// Writes "<function>: no element matches "<selector>" at position <n> (it matches <count>)",
// then NoteScriptsNotRun. `matches` may be empty.
void ReportNoMatch(const char* function_name, const char* selector, int32_t position,
                   const ComPtr<IHTMLDOMChildrenCollection>& matches);

// On a page whose scripts the engine does not run, the first time for that page: the debug line
// "<function>: notice: this page has N scripts, which the embedded engine does not run: use
// --browser chromium", which the host shows with the call. Never raises.
void NoteScriptsNotRun(const char* function_name);
