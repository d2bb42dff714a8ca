#include "engines/embedded/text_util.h"

#include "platform/system/code_page.h"

namespace engines::embedded {
namespace {

constexpr size_t kReusedUnitsKept = 1 << 16;

}  // namespace

std::string Utf8FromBstr(BSTR text) {
  if (!text) return {};
  return code_page::Utf16ToUtf8(std::u16string_view(text, SysStringLen(text)));
}

HRESULT ReturnString(std::string_view utf8, BSTR* out) {
  if (!out) return E_POINTER;
  // The engine runs on its caller's one thread; the units of the last string are reused.
  static std::u16string units;
  code_page::Utf8ToUtf16(utf8, units);
  *out = SysAllocStringLen(units.data(), static_cast<UINT>(units.size()));
  // A page-sized text is not kept for the next, short one.
  if (units.capacity() > kReusedUnitsKept) std::u16string().swap(units);
  return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace engines::embedded
