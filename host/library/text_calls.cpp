// FM_Text_*: UTF-16 texts; sizes and positions count UTF-16 units. A position past the end is a
// general failure; a size reaching past the end is cut at the end.
#include <algorithm>
#include <cstring>

#include "host/library/host_call.h"
#include "host/library/text_encoding.h"
#include "platform/system/code_page.h"

using fmx_host::internal::Fail;
using fmx_host::internal::HostCall;
using fmx_host::internal::HostCallVoid;
using fmx_host::internal::Live;

namespace {

// A text the caller may change: live and not a data value's own text.
FMX_Text* Writable(FMX_Text* text) {
  Live(text);
  if (text->owned_by_value) Fail();
  return text;
}

// The units [position, position + size) of `units`, the size cut at the end.
std::u16string_view Range(std::u16string_view units, uint32_t position, uint32_t size) {
  if (position > units.size()) Fail();
  return units.substr(position, size);
}

size_t UnitLength(const FMX_Unichar* units) {
  size_t length = 0;
  while (units[length] != 0) ++length;
  return length;
}

}  // namespace

extern "C" {

FMX_API FMX_Text* FM_Text_Constructor1(HostErrorSlot* error) {
  return HostCall(error, static_cast<FMX_Text*>(nullptr), [] { return new FMX_Text; });
}

FMX_API void FM_Text_Delete(FMX_Text* text, HostErrorSlot* error) {
  HostCallVoid(error, [&] {
    if (text == nullptr) return;  // deleting nothing is no fault
    delete Writable(text);
  });
}

FMX_API void FM_Text_Assign(FMX_Text* text, const char* bytes, int32_t encoding,
                            HostErrorSlot* error) {
  HostCallVoid(error, [&] {
    Writable(text);
    if (bytes == nullptr) Fail();
    std::u16string units;
    if (!code_page::ToUtf16(bytes, fmx_host::internal::CodePageOf(encoding), units)) Fail();
    text->units = std::move(units);
  });
}

FMX_API void FM_Text_AssignUnicode(FMX_Text* text, const FMX_Unichar* units, HostErrorSlot* error) {
  HostCallVoid(error, [&] {
    Writable(text);
    if (units == nullptr) Fail();
    text->units.assign(units, UnitLength(units));
  });
}

FMX_API void FM_Text_AssignUnicodeWithLength(FMX_Text* text, const FMX_Unichar* units,
                                             uint32_t length, HostErrorSlot* error) {
  HostCallVoid(error, [&] {
    Writable(text);
    if (length == 0) {
      text->units.clear();
      return;
    }
    if (units == nullptr) Fail();
    // FMX_SIZE_END: the units up to their terminating zero.
    size_t count = length == FMX_SIZE_END ? UnitLength(units) : length;
    text->units.assign(units, count);
  });
}

FMX_API void FM_Text_SetText(FMX_Text* text, const FMX_Text* source, uint32_t position,
                             uint32_t size, HostErrorSlot* error) {
  HostCallVoid(error, [&] {
    Writable(text);
    std::u16string copy(Range(Live(source)->units, position, size));  // source may be text
    text->units = std::move(copy);
  });
}

FMX_API void FM_Text_AppendText(FMX_Text* text, const FMX_Text* source, uint32_t position,
                                uint32_t size, HostErrorSlot* error) {
  HostCallVoid(error, [&] {
    Writable(text);
    std::u16string copy(Range(Live(source)->units, position, size));
    text->units += copy;
  });
}

FMX_API void FM_Text_DeleteText(FMX_Text* text, uint32_t position, uint32_t size,
                                HostErrorSlot* error) {
  HostCallVoid(error, [&] {
    Writable(text);
    if (position > text->units.size()) Fail();
    text->units.erase(position, size);
  });
}

FMX_API uint32_t FM_Text_Find(const FMX_Text* text, const FMX_Text* search, uint32_t start,
                              HostErrorSlot* error) {
  return HostCall(error, static_cast<uint32_t>(FMX_SIZE_END), [&]() -> uint32_t {
    const std::u16string& units = Live(text)->units;
    const std::u16string& wanted = Live(search)->units;
    if (start > units.size()) Fail();
    size_t found = units.find(wanted, start);
    return found == std::u16string::npos ? FMX_SIZE_END : static_cast<uint32_t>(found);
  });
}

FMX_API uint32_t FM_Text_GetSize(const FMX_Text* text, HostErrorSlot* error) {
  return HostCall(error, uint32_t{0},
                  [&] { return static_cast<uint32_t>(Live(text)->units.size()); });
}

FMX_API void FM_Text_GetBytes(const FMX_Text* text, char* buffer, uint32_t buffer_size,
                              uint32_t position, uint32_t size, int32_t encoding,
                              HostErrorSlot* error) {
  HostCallVoid(error, [&] {
    if (buffer == nullptr && buffer_size > 0) Fail();
    if (buffer_size > 0) buffer[0] = '\0';  // a failure below leaves an empty string
    Live(text);
    std::string code_page = fmx_host::internal::CodePageOf(encoding);
    std::u16string_view range = Range(text->units, position, size);
    if (buffer_size == 0) return;
    // Every character gives at least one byte, so twice the buffer in units is more than will
    // fit: a long text is not converted whole for a short buffer.
    size_t enough = 2 * static_cast<size_t>(buffer_size);
    if (range.size() > enough) {
      bool high_surrogate = range[enough - 1] >= 0xD800 && range[enough - 1] <= 0xDBFF;
      range = range.substr(0, enough + (high_surrogate ? 1 : 0));
    }
    std::string bytes;
    if (!code_page::FromUtf16(range, code_page, bytes)) Fail();
    size_t length = code_page::CharacterBoundary(bytes, code_page, buffer_size - 1);
    std::memcpy(buffer, bytes.data(), length);
    buffer[length] = '\0';
  });
}

FMX_API void FM_Text_GetUnicode(const FMX_Text* text, FMX_Unichar* buffer, uint32_t position,
                                uint32_t size, HostErrorSlot* error) {
  HostCallVoid(error, [&] {
    std::u16string_view range = Range(Live(text)->units, position, size);
    if (range.empty()) return;
    if (buffer == nullptr) Fail();
    std::copy(range.begin(), range.end(), buffer);
  });
}

}  // extern "C"
