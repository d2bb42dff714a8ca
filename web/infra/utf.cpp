#include "web/infra/utf.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace web::infra {
namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

char* PutUtf8(char* next, char32_t c) {
  if (c < 0x80) {
    *next++ = static_cast<char>(c);
    return next;
  }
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

}  // namespace

void AppendUtf8(char32_t code_point, std::string& out) {
  char bytes[4];
  out.append(bytes, PutUtf8(bytes, code_point));
}

// https://encoding.spec.whatwg.org/#utf-8-decoder
char32_t NextUtf8(std::string_view text, size_t& at) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at++);
  if (lead < 0x80) return lead;
  // 1. The lead byte gives the bytes needed and the bounds of the first continuation byte.
  int needed;
  char32_t code_point;
  unsigned char lower = 0x80, upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
    needed = 2;
    code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
    needed = 3;
    code_point = lead & 0x07;
  } else {
    return 0xFFFD;
  }
  // 2. Each continuation byte in bounds adds its bits; one out of bounds ends the sequence as
  // U+FFFD and starts the next one.
  for (int i = 0; i < needed; ++i) {
    if (at >= text.size()) return 0xFFFD;
    const unsigned char b = byte(at);
    if (b < lower || b > upper) return 0xFFFD;
    lower = 0x80;
    upper = 0xBF;
    code_point = (code_point << 6) | (b & 0x3F);
    ++at;
  }
  return code_point;
}

size_t AsciiRunEnd(std::string_view text, size_t at) {
  for (uint64_t word; at + sizeof word <= text.size(); at += sizeof word) {
    std::memcpy(&word, text.data() + at, sizeof word);
    if (word & 0x8080808080808080ULL) break;
  }
  while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
  return at;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t at = AsciiRunEnd(text, 0); at < text.size(); at = AsciiRunEnd(text, at)) {
    const size_t before = at;
    if (NextUtf8(text, at) == 0xFFFD && text.substr(before, at - before) != kReplacementUtf8)
      return false;
  }
  return true;
}

std::string SanitizeUtf8(std::string_view text) {
  // Most input is valid already: keep it as it is.
  if (IsValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t at = 0; at < text.size();) AppendUtf8(NextUtf8(text, at), out);
  return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  Utf8ToUtf16(utf8, out);
  return out;
}

// Both directions write into room made first for the longest result (a UTF-8 byte gives at most
// one unit, a unit at most three bytes) and cut it to what they wrote: markup is mostly ASCII,
// and a check of capacity at every character costs more than the character.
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
    const char32_t c = NextUtf8(utf8, i);
    if (c < 0x10000) {
      *next++ = static_cast<char16_t>(c);
    } else {
      *next++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      *next++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  out.resize(static_cast<size_t>(next - out.data()));
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  Utf16ToUtf8(utf16, out, kReplacementUtf8);
  return out;
}

bool Utf16ToUtf8(std::u16string_view units, std::string& out, std::string_view lone_surrogate) {
  const size_t widest = std::max<size_t>(lone_surrogate.size(), 3);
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
      next = std::copy(lone_surrogate.begin(), lone_surrogate.end(), next);
      continue;
    }
    next = PutUtf8(next, c);
  }
  out.resize(static_cast<size_t>(next - out.data()));
  // A long text does not keep three times its room.
  if (out.capacity() > 2 * out.size() + 4096) out.shrink_to_fit();
  return replaced;
}

}  // namespace web::infra
