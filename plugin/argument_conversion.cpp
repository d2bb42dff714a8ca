#include "plugin/argument_conversion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "platform/com/browser_error.h"
#include "platform/system/win32.h"
#include "plugin/host_calls.h"

namespace {

// Debug lines name the conversion that failed in place of an interface.
constexpr const char* kCodePageName = "ANSI code page";

[[noreturn]] void ThrowConversionFailure() {
  const DWORD last_error = GetLastError();
  const HRESULT status =
      last_error == static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY)
          ? E_OUTOFMEMORY
          : HRESULT_FROM_WIN32(last_error != 0 ? last_error : ERROR_INVALID_PARAMETER);
  throw BrowserError(status, IID_NULL, kCodePageName);
}

[[noreturn]] void ThrowOutOfMemory() { throw BrowserError(E_OUTOFMEMORY, IID_NULL, kCodePageName); }

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

void ReadArgumentText(const FMX_DataVect* arguments, uint32_t index, ArgumentBuffer& buffer) {
  buffer.bytes[0] = '\0';
  const FMX_Text* argument = host::Call(FM_DataVect_AtAsText, arguments, index);
  const uint32_t length = host::Call(FM_Text_GetSize, argument);
  HostText copy;
  host::Call(FM_Text_SetText, copy.get(), argument, uint32_t{0}, length);
  host::Call(FM_Text_GetBytes, static_cast<const FMX_Text*>(copy.get()), buffer.bytes,
             static_cast<uint32_t>(kArgumentBufferSize), uint32_t{0},
             static_cast<uint32_t>(FMX_SIZE_END), static_cast<int32_t>(FMX_ENCODING_NATIVE));
  // The host promises a terminating zero; a buffer that ends without one is cut here.
  buffer.bytes[kArgumentBufferSize - 1] = '\0';
}

int32_t ReadArgumentNumber(const FMX_DataVect* arguments, uint32_t index, ArgumentBuffer& buffer) {
  ReadArgumentText(arguments, index, buffer);
  return DecimalValue(buffer.c_str());
}

int32_t DecimalValue(const char* bytes) {
  if (bytes == nullptr) return 0;
  const char* p = bytes;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  // A number beyond the 32-bit range stands at its end, as the platform's decimal conversion
  // saturates: a position of 4294967297 is far past the last element, never the second one.
  constexpr int64_t kLimit = int64_t{INT32_MAX} + 1;  // the magnitude of INT32_MIN
  int64_t magnitude = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    magnitude = std::min<int64_t>(magnitude * 10 + (*p - '0'), kLimit);
  if (negative) return static_cast<int32_t>(-magnitude);
  return static_cast<int32_t>(std::min<int64_t>(magnitude, INT32_MAX));
}

void SetResultText(FMX_Data* result, const char* bytes) {
  HostText assigned;
  host::Call(FM_Text_Assign, assigned.get(), bytes != nullptr ? bytes : "",
             static_cast<int32_t>(FMX_ENCODING_NATIVE));
  HostText result_text;
  host::Call(FM_Text_AppendText, result_text.get(), static_cast<const FMX_Text*>(assigned.get()),
             uint32_t{0}, static_cast<uint32_t>(FMX_SIZE_END));
  const FMX_Locale* locale = host::Call(FM_Data_GetLocale, static_cast<const FMX_Data*>(result));
  host::Call(FM_Data_SetAsText, result, static_cast<const FMX_Text*>(result_text.get()), locale,
             static_cast<int32_t>(FMX_NATIVE_TYPE_TEXT));
}

void SetResultText(FMX_Data* result, const std::string& bytes) {
  SetResultText(result, bytes.c_str());
}

void SetResultNumber(FMX_Data* result, int32_t value) {
  HostFixPt number(0, 16);
  host::Call(FM_FixPt_AssignInt, number.get(), value);
  host::Call(FM_Data_SetAsNumber, result, static_cast<const FMX_FixPt*>(number.get()),
             static_cast<int32_t>(FMX_NATIVE_TYPE_NUMBER));
}

BStr NarrowToWide(const char* bytes) {
  if (bytes == nullptr) bytes = "";
  // A code page gives at most a unit a byte: one conversion into a buffer of that size, the
  // terminating zero included (measured first only if a code page ever gave more).
  size_t size = std::strlen(bytes) + 1;
  if (size > static_cast<size_t>(INT32_MAX)) ThrowOutOfMemory();
  std::u16string units;
  int written = 0;
  try {
    units.resize(size);
    written = MultiByteToWideChar(CP_ACP, 0, bytes, -1, units.data(), static_cast<int>(size));
    if (written <= 0 && GetLastError() == static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER)) {
      const int needed = MultiByteToWideChar(CP_ACP, 0, bytes, -1, nullptr, 0);
      if (needed <= 0) ThrowConversionFailure();
      units.resize(static_cast<size_t>(needed));
      written = MultiByteToWideChar(CP_ACP, 0, bytes, -1, units.data(), needed);
    }
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory();
  }
  if (written <= 0) ThrowConversionFailure();
  BStr wide(units.data(), static_cast<UINT>(written - 1));
  if (wide.get() == nullptr) ThrowOutOfMemory();
  return wide;
}

Variant NarrowToVariant(const char* bytes) { return Variant::String(NarrowToWide(bytes)); }

std::string WideToNarrow(BSTR text) {
  std::string narrow;
  WideToNarrow(text, narrow);
  return narrow;
}

void WideToNarrow(BSTR text, std::string& narrow) {
  narrow.clear();
  const UINT length = SysStringLen(text);
  if (text == nullptr || length == 0) return;
  const int wide_length = static_cast<int>(length);
  // Three bytes a unit hold any text in UTF-8 and in the single- and double-byte code pages, so
  // one conversion is enough; a text that needs more (GB18030's four-byte characters, the shifts
  // of ISO-2022-JP) is refused as too long for it and converted again at its measured size.
  const size_t guess = 3 * static_cast<size_t>(length) + 16;
  int written = 0;
  try {
    if (guess <= static_cast<size_t>(INT32_MAX)) {
      narrow.resize(guess);
      written = WideCharToMultiByte(CP_ACP, 0, text, wide_length, narrow.data(),
                                    static_cast<int>(guess), nullptr, nullptr);
    }
    if (written <= 0) {
      const int needed =
          WideCharToMultiByte(CP_ACP, 0, text, wide_length, nullptr, 0, nullptr, nullptr);
      if (needed <= 0) ThrowConversionFailure();
      narrow.resize(static_cast<size_t>(needed));
      written = WideCharToMultiByte(CP_ACP, 0, text, wide_length, narrow.data(), needed, nullptr,
                                    nullptr);
    }
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory();
  }
  if (written <= 0) ThrowConversionFailure();
  narrow.resize(static_cast<size_t>(written));
  // A zero unit inside the wide string ends the byte string, as it would in C.
  const size_t zero = narrow.find('\0');
  if (zero != std::string::npos) narrow.resize(zero);
}
