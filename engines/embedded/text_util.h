// Small text helpers of the engine's COM objects: UTF-8 (the tree's strings) to and from BSTR
// (the interfaces' strings), and the ASCII rules that HTML attribute and tag names follow.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/com_base.h"
#include "web/infra/ascii_case.h"  // AsciiLowercase, EqualsIgnoringAsciiCase, StripAsciiWhitespace

namespace engines::embedded {

// The UTF-8 form of a BSTR; a null BSTR is the empty string.
std::string Utf8FromBstr(BSTR text);

// Hands `utf8` out as a new BSTR in *out: E_POINTER for a null out, E_OUTOFMEMORY when the string
// cannot be made.
HRESULT ReturnString(std::string_view utf8, BSTR* out);

}  // namespace engines::embedded
