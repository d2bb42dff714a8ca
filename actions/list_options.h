// Choosing a list's option by what its user sees or what it sends: shared by Lksp_SelectOption
// and Lksp_SetValue.
#pragma once

#include <cstdint>

#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"

// Selects the first option of `list` whose value, text (stripped, as the list shows it) or
// label is `wanted` (compared exactly, after the ANSI code page). Returns its 0-based position,
// or -1 when none matches (nothing changes then). Raises BrowserError when a call fails.
int32_t SelectOptionByValueOrLabel(const ComPtr<IHTMLSelectElement>& list, const char* wanted);
