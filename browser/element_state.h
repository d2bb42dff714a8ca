// What a user would find of an element before acting on it, and the wait of the selector actions
// until an element is there to act on.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"

// Raise FunctionError(kNotSupportedCode) for an engine whose elements cannot tell; BrowserError
// when the call fails. An empty element is neither.
bool IsVisible(const ComPtr<IHTMLElement>& element);
bool IsEnabled(const ComPtr<IHTMLElement>& element);

// What an action waits for besides the element being there.
enum class Actionable { kAttached, kVisibleAndEnabled };

// Looks the element up with `find` after the page has loaded, again every 100 ms while the page
// changes by itself, until it is there (and visible and enabled, as `wanted` says) or
// LARKSPUR_AUTO_WAIT seconds have passed (default 5, 0: once). Gives what the last look-up found
// (maybe empty, maybe hidden: the action then goes on as without the wait). What is no element
// (the collection a name shared by several gives) is taken as it is.
ComPtr<IDispatch> AwaitActionable(const std::function<ComPtr<IDispatch>()>& find,
                                  Actionable wanted);

// The match at `position` of what `selector` finds, waited for as AwaitActionable waits (visible
// and enabled); `matches` is left with the last look-up's matches, to count. Empty, with the miss
// reported as `function_name`'s (ReportNoMatch), when there is no match there.
ComPtr<IHTMLElement> ActionableMatch(const char* function_name, const char* selector,
                                     int32_t position, ComPtr<IHTMLDOMChildrenCollection>& matches);
