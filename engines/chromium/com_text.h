// Texts between the interfaces (BSTR, UTF-16) and the protocol (WTF-8 strings in JSON).
#pragma once

#include <string>
#include <string_view>

#include "engines/chromium/json_text.h"
#include "platform/com/com_base.h"

namespace engines::chromium {

// The text of a BSTR as WTF-8 (a null BSTR is empty).
std::string Wtf8FromBstr(BSTR text);

// Hands out a new BSTR: E_OUTOFMEMORY when it cannot be made.
HRESULT ReturnText(std::u16string_view text, BSTR* out);
HRESULT ReturnWtf8(std::string_view text, BSTR* out);
// A JSON string value as a BSTR; anything else gives the empty text.
HRESULT ReturnJsonText(const Json& value, BSTR* out);

}  // namespace engines::chromium
