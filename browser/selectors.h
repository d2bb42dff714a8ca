// The selector look-ups of the functions that find elements by a CSS selector.
#pragma once

#include <cstdint>

#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"

// The elements of the document element functions work on (the chosen frame's, if any) that
// `selector` finds, in document order: a CSS selector list (also as css=...), an XPath 1.0
// expression (xpath=..., or one that starts with "/" or "("; its element nodes), or text=...
// (elements by their text). Raises FunctionError with kBadSelectorCode for a selector
// that does not parse, with kNotSupportedCode when the document answers no selector queries;
// BrowserError when a call fails or there is no HTML document.
ComPtr<IHTMLDOMChildrenCollection> SelectorMatches(const char* selector);

LONG MatchCount(const ComPtr<IHTMLDOMChildrenCollection>& matches);
// The match at a 0-based position; empty when there is none.
ComPtr<IHTMLElement> MatchAt(const ComPtr<IHTMLDOMChildrenCollection>& matches, int32_t position);
