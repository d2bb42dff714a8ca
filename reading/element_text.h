// Which text of an element a Number argument means, and how it is read and written.
#pragma once

#include <string>

#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"

enum class ElementTextKind { kOuterHtml, kInnerText, kInnerHtml };

// "0", "1" and "2" exactly (the whole text) select outer HTML, inner text and inner HTML; any
// other text selects the outer HTML. The text is never read as a number.
ElementTextKind ElementTextKindOf(const char* number);

// Put after every non-empty element text by Lksp_GetHTML: line feed, then carriage return.
inline constexpr char kElementTextSeparator[] = "\n\r";

// The element at a position, taken through DispHTMLInputElement and then IHTMLElement; raises
// BrowserError when there is none or it answers neither.
ComPtr<IHTMLElement> ElementStep(const ComPtr<IHTMLElementCollection>& elements, LONG position);

// The text of that kind as narrow bytes, uncut; a property without a string gives "".
std::string ReadElementText(IHTMLElement* element, ElementTextKind kind);
// The same into `text`, whose memory a walk over many elements reuses.
void ReadElementText(IHTMLElement* element, ElementTextKind kind, std::string& text);
// Writes the text of that kind; the status of the write is the page's business and is returned
// only for callers that want it.
HRESULT WriteElementText(IHTMLElement* element, ElementTextKind kind, BSTR text);
