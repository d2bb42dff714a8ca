#include "platform/system/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>

#include "platform/system/settings.h"
#include "web/infra/utf.h"

namespace code_page {
namespace {

bool IsUtf8(const std::string& name) {
  return name == "UTF-8" || name == "utf-8" || name == "UTF8" || name == "utf8";
}

// One converter per direction and code page, kept for the thread's life.
class Converter {
 public:
  Converter(const std::string& to, const std::string& from)
      : handle_(iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(handle_);
  }
  bool ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() {
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    return handle_;
  }

 private:
  iconv_t handle_;
};

Converter& ConverterFor(const std::string& to, const std::string& from) {
  // Not thread_local: the plug-in module that links this is unloaded with dlclose, and a
  // thread_local with a destructor leaves freed storage behind for the leak checker to trip
  // over. The plug-in and the host run on one thread.
  static std::map<std::pair<std::string, std::string>, Converter> cache;
  auto key = std::make_pair(to, from);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.try_emplace(key, to, from).first;
  return it->second;
}

}  // namespace

std::string Current() { return settings::Text(settings::kCodePage); }

bool ToUtf16(std::string_view bytes, const std::string& cp, std::u16string& out) {
  out.clear();
  if (IsUtf8(cp)) {
    web::infra::Utf8ToUtf16(bytes, out);
    return true;
  }
  Converter& converter = ConverterFor("UTF-16LE", cp);
  if (!converter.ok()) return false;
  iconv_t cd = converter.get();
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  std::string buffer(bytes.size() * 4 + 16, '\0');
  while (in_left > 0) {
    char* outp = buffer.data();
    size_t out_left = buffer.size();
    size_t rc = iconv(cd, &in, &in_left, &outp, &out_left);
    const int error = errno;  // before the allocations below, which may change errno
    size_t produced = buffer.size() - out_left;
    for (size_t k = 0; k + 1 < produced; k += 2)
      out += static_cast<char16_t>(static_cast<unsigned char>(buffer[k]) |
                                   (static_cast<unsigned char>(buffer[k + 1]) << 8));
    if (rc != static_cast<size_t>(-1)) break;
    if (error == E2BIG) continue;
    out += u'\uFFFD';  // EILSEQ: skip the byte; EINVAL: a cut character at the end
    if (error == EINVAL) break;
    ++in;
    --in_left;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return true;
}

bool FromUtf16(std::u16string_view units, const std::string& cp, std::string& out,
               std::string_view replacement, bool* used_replacement) {
  out.clear();
  if (used_replacement) *used_replacement = false;
  if (IsUtf8(cp)) {
    const bool replaced = web::infra::Utf16ToUtf8(units, out, replacement);
    if (used_replacement) *used_replacement = replaced;
    return true;
  }
  Converter& converter = ConverterFor(cp, "UTF-16LE");
  if (!converter.ok()) return false;
  iconv_t cd = converter.get();
  std::string input;
  input.reserve(units.size() * 2);
  for (char16_t u : units) {
    input += static_cast<char>(u & 0xFF);
    input += static_cast<char>(u >> 8);
  }
  char* in = input.data();
  size_t in_left = input.size();
  std::string buffer(input.size() * 2 + 16, '\0');
  while (in_left > 0) {
    char* outp = buffer.data();
    size_t out_left = buffer.size();
    size_t rc = iconv(cd, &in, &in_left, &outp, &out_left);
    const int error = errno;  // before the allocations below, which may change errno
    out.append(buffer.data(), buffer.size() - out_left);
    if (rc != static_cast<size_t>(-1)) break;
    if (error == E2BIG) continue;
    out += replacement;
    if (used_replacement) *used_replacement = true;
    if (error == EINVAL) break;
    // Skip the character iconv refused: a surrogate pair is two units.
    char16_t first = static_cast<char16_t>(static_cast<unsigned char>(in[0]) |
                                           (static_cast<unsigned char>(in[1]) << 8));
    size_t skip = (first >= 0xD800 && first <= 0xDBFF && in_left >= 4) ? 4 : 2;
    in += skip;
    in_left -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  // A stateful code page (ISO-2022-JP) returns to its initial shift state at the end.
  char* outp = buffer.data();
  size_t out_left = buffer.size();
  iconv(cd, nullptr, nullptr, &outp, &out_left);
  out.append(buffer.data(), buffer.size() - out_left);
  return true;
}

size_t CharacterBoundary(std::string_view bytes, const std::string& cp, size_t limit) {
  if (limit >= bytes.size()) return bytes.size();
  if (IsUtf8(cp)) {
    size_t end = limit;
    // Back up to the start of the character that the limit cuts, if it does.
    size_t start = end;
    while (start > 0 && (static_cast<unsigned char>(bytes[start]) & 0xC0) == 0x80 &&
           end - start < 4)
      --start;
    if (start == end) return end;
    size_t probe = start;
    const char32_t c = web::infra::NextUtf8(bytes, probe);
    const bool valid = c != 0xFFFD || bytes.substr(start, probe - start) == "\xEF\xBF\xBD";
    return (valid && probe > end) ? start : end;
  }
  Converter& converter = ConverterFor("UTF-16LE", cp);
  if (!converter.ok()) return limit;
  iconv_t cd = converter.get();
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = limit;
  std::string buffer(limit * 4 + 16, '\0');
  while (in_left > 0) {
    char* outp = buffer.data();
    size_t out_left = buffer.size();
    size_t rc = iconv(cd, &in, &in_left, &outp, &out_left);
    if (rc != static_cast<size_t>(-1)) break;
    if (errno == EINVAL) break;  // a character cut by the limit: stop before it
    if (errno == EILSEQ) {
      ++in;
      --in_left;
    }
  }
  return static_cast<size_t>(in - bytes.data());
}

}  // namespace code_page
