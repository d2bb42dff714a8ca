#include "code_page.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>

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

// Decodes one UTF-8 sequence at `i`; returns the code point and advances `i`, or returns
// U+FFFD and advances by one byte for an invalid sequence.
char32_t DecodeUtf8(std::string_view s, size_t& i, bool* valid = nullptr) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  size_t length = 0;
  char32_t c = 0;
  if (b0 < 0x80) {
    ++i;
    if (valid) *valid = true;
    return b0;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    c = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    c = b0 & 0x07;
  }
  if (length == 0 || i + length > s.size()) {
    ++i;
    if (valid) *valid = false;
    return 0xFFFD;
  }
  for (size_t k = 1; k < length; ++k) {
    unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) {
      ++i;
      if (valid) *valid = false;
      return 0xFFFD;
    }
    c = (c << 6) | (b & 0x3F);
  }
  bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
  if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    if (valid) *valid = false;
    return 0xFFFD;
  }
  i += length;
  if (valid) *valid = true;
  return c;
}

}  // namespace

std::string Current() {
  const char* value = std::getenv("LARKSPUR_CODEPAGE");
  return value && *value ? value : "UTF-8";
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  Utf8ToUtf16(utf8, out);
  return out;
}

// The conversions below write into room made first for the longest result (a UTF-8 byte gives at
// most one unit, a unit at most three bytes) and cut it to what they wrote: markup is mostly
// ASCII, and a check of capacity at every character costs more than the character.
void Utf8ToUtf16(std::string_view utf8, std::u16string& out) {
  out.resize(utf8.size());
  char16_t* next = out.data();
  for (size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x80) {
      *next++ = byte;
      ++i;
      continue;
    }
    const char32_t c = DecodeUtf8(utf8, i);
    if (c < 0x10000) {
      *next++ = static_cast<char16_t>(c);
    } else {
      *next++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      *next++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  out.resize(static_cast<size_t>(next - out.data()));
}

namespace {

char* PutUtf8(char* next, char32_t c) {
  if (c < 0x800) {
    *next++ = static_cast<char>(0xC0 | (c >> 6));
  } else if (c < 0x10000) {
    *next++ = static_cast<char>(0xE0 | (c >> 12));
    *next++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  } else {
    *next++ = static_cast<char>(0xF0 | (c >> 18));
    *next++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *next++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  *next++ = static_cast<char>(0x80 | (c & 0x3F));
  return next;
}

// UTF-16 to UTF-8 into `out`; a lone surrogate becomes `replacement` (U+FFFD when
// `lone_as_fffd`). Tells whether any did.
bool EncodeUtf8(std::u16string_view units, std::string& out, std::string_view replacement,
                bool lone_as_fffd) {
  const size_t widest = replacement.size() > 3 ? replacement.size() : 3;
  out.resize(units.size() * widest);
  char* next = out.data();
  bool replaced = false;
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (c < 0x80) {
      *next++ = static_cast<char>(c);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      replaced = true;
      if (!lone_as_fffd) {
        next = std::copy(replacement.begin(), replacement.end(), next);
        continue;
      }
      c = 0xFFFD;
    }
    next = PutUtf8(next, c);
  }
  out.resize(static_cast<size_t>(next - out.data()));
  // A long text does not keep three times its room.
  if (out.capacity() > 2 * out.size() + 4096) out.shrink_to_fit();
  return replaced;
}

}  // namespace

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  EncodeUtf8(utf16, out, {}, true);
  return out;
}

bool ToUtf16(std::string_view bytes, const std::string& cp, std::u16string& out) {
  out.clear();
  if (IsUtf8(cp)) {
    out = Utf8ToUtf16(bytes);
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
    const bool replaced = EncodeUtf8(units, out, replacement, false);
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
    bool valid = false;
    DecodeUtf8(bytes, probe, &valid);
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
