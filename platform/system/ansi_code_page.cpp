// MultiByteToWideChar and WideCharToMultiByte for the ANSI code page, over code_page.h. The
// whole conversion is computed first, so a buffer that is too small is refused with nothing
// written rather than filled with a cut text.
#include <cstring>
#include <string>
#include <string_view>

#include "platform/system/code_page.h"
#include "platform/system/win32.h"

namespace {

// Returns the 0 by which both conversions report failure, so a caller can set the error and leave
// in one statement.
int Fail(LONG error) {
  SetLastError(static_cast<DWORD>(error));
  return 0;
}

size_t WideLength(const WCHAR* wide) {
  size_t n = 0;
  while (wide[n] != 0) ++n;
  return n;
}

}  // namespace

int MultiByteToWideChar(UINT code_page, DWORD /*flags*/, const char* narrow, int narrow_length,
                        WCHAR* wide, int wide_size) {
  // A null buffer is accepted only with size 0, the call that asks for the size needed. Lengths
  // below -1 are refused before the cast to size_t could make them huge.
  if (code_page != CP_ACP || narrow == nullptr || narrow_length == 0 || narrow_length < -1 ||
      wide_size < 0 || (wide_size > 0 && wide == nullptr)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  // With -1 the terminating zero is part of the input and of the output.
  const bool with_zero = narrow_length == -1;
  // "abc" with -1 converts 3 bytes and gets its zero added below, giving 4 units; with length 3 it
  // gives 3 and no zero.
  const size_t length = with_zero ? std::strlen(narrow) : static_cast<size_t>(narrow_length);
  std::u16string units;
  if (!code_page::ToUtf16(std::string_view(narrow, length), code_page::Current(), units)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (with_zero) units.push_back(u'\0');
  // Checked before the cast, since the result is returned as an int.
  if (units.size() > static_cast<size_t>(INT32_MAX)) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  const int needed = static_cast<int>(units.size());
  if (wide_size == 0) return needed;
  if (needed > wide_size) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(wide, units.data(), units.size() * sizeof(WCHAR));
  return needed;
}

int WideCharToMultiByte(UINT code_page, DWORD /*flags*/, const WCHAR* wide, int wide_length,
                        char* narrow, int narrow_size, const char* default_char,
                        BOOL* used_default) {
  if (code_page != CP_ACP || wide == nullptr || wide_length == 0 || wide_length < -1 ||
      narrow_size < 0 || (narrow_size > 0 && narrow == nullptr)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const bool with_zero = wide_length == -1;
  const size_t length = with_zero ? WideLength(wide) : static_cast<size_t>(wide_length);
  std::string bytes;
  bool replaced = false;
  // A null or empty default_char falls back to "?".
  const std::string_view replacement =
      default_char != nullptr && *default_char != '\0' ? default_char : "?";
  if (!code_page::FromUtf16(std::u16string_view(wide, length), code_page::Current(), bytes,
                            replacement, &replaced)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (with_zero) bytes.push_back('\0');
  // Set before the buffer is looked at, so a size query or a buffer that is too small still tells
  // the caller whether characters were replaced.
  if (used_default != nullptr) *used_default = replaced ? 1 : 0;
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  const int needed = static_cast<int>(bytes.size());
  // The size counts bytes, not characters, and includes the zero when wide_length was -1.
  if (narrow_size == 0) return needed;
  if (needed > narrow_size) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(narrow, bytes.data(), bytes.size());
  return needed;
}
