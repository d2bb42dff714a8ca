/*
 * Converts text both ways between BSTRs and WTF-8; the outgoing BSTRs are all allocated in
 * ReturnText.
 */
#include "engines/chromium/com_text.h"

namespace engines::chromium {

std::string Wtf8FromBstr(BSTR text) {
  if (!text) return {};
  // The length comes from the BSTR itself, not from a terminator, so embedded NULs are kept.
  return Wtf8FromUtf16(std::u16string_view(text, SysStringLen(text)));
}

HRESULT ReturnText(std::u16string_view text, BSTR* out) {
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT ReturnWtf8(std::string_view text, BSTR* out) {
  return ReturnText(Utf16FromWtf8(text), out);
}

HRESULT ReturnJsonText(const Json& value, BSTR* out) {
  if (!value.is_string()) return ReturnText(u"", out);
  return ReturnWtf8(value.get_ref<const std::string&>(), out);
}

}  // namespace engines::chromium
