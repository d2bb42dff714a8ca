#include "engines/chromium/json_text.h"

#include <cstdint>

namespace engines::chromium {
namespace {

// While a message holds lone surrogates, each is carried through the parser as two code points
// that nlohmann-json accepts: the marker U+10FFFF, then U+10F000 plus the unit's offset from
// U+D800. A marker the page itself wrote is doubled, so every marker after parsing is ours.
constexpr char32_t kMarker = 0x10FFFF;
constexpr char32_t kCarriedBase = 0x10F000;
constexpr std::string_view kMarkerUtf8 = "\xF4\x8F\xBF\xBF";
constexpr std::string_view kMarkerEscape = "\\udbff\\udfff";

bool IsSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The unit of a "\uXXXX" escape that starts at `at`, or -1.
int32_t EscapedUnit(std::string_view text, size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  int32_t unit = 0;
  for (size_t i = at + 2; i < at + 6; ++i) {
    const int digit = HexValue(text[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

void AppendHexEscape(std::string& out, uint32_t unit) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(unit >> shift) & 0xF];
}

void AppendUtf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

// One code point of WTF-8 at `at`: its value and length, or length 0 for a bad byte.
struct Decoded {
  char32_t code_point = 0;
  size_t length = 0;
};

Decoded DecodeWtf8(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return {};
  }
  if (at + length > text.size()) return {};
  for (size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(at + i);
    if ((next & 0xC0) != 0x80) return {};
    value = (value << 6) | (next & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF) return {};
  return {value, length};
}

// Rewrites every lone-surrogate escape of the message's strings as the marker pair, and doubles
// the markers the text already holds. False (and `out` untouched) when there is no lone one.
bool CarryLoneSurrogates(std::string_view text, std::string& out) {
  bool found = false;
  bool in_string = false;
  for (size_t i = 0; i < text.size() && !found; ++i) {
    const char c = text[i];
    if (!in_string) {
      in_string = c == '"';
      continue;
    }
    if (c == '"') {
      in_string = false;
    } else if (c == '\\') {
      const int32_t unit = EscapedUnit(text, i);
      if (unit < 0) {
        ++i;  // a two-character escape
        continue;
      }
      if (IsHighSurrogate(unit) && IsLowSurrogate(EscapedUnit(text, i + 6))) {
        i += 11;
      } else if (IsSurrogate(unit)) {
        found = true;
      } else {
        i += 5;
      }
    }
  }
  if (!found) return false;

  out.clear();
  out.reserve(text.size() + 64);
  in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!in_string) {
      in_string = c == '"';
      out += c;
      continue;
    }
    if (c == '"') {
      in_string = false;
      out += c;
      continue;
    }
    if (text.compare(i, kMarkerUtf8.size(), kMarkerUtf8) == 0) {
      out += kMarkerEscape;
      out += kMarkerEscape;
      i += kMarkerUtf8.size() - 1;
      continue;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    const int32_t unit = EscapedUnit(text, i);
    if (unit < 0) {
      out.append(text.substr(i, 2));
      ++i;
      continue;
    }
    const int32_t next = EscapedUnit(text, i + 6);
    if (IsHighSurrogate(unit) && IsLowSurrogate(next)) {
      if (unit == 0xDBFF && next == 0xDFFF) out += kMarkerEscape;  // doubled: the page's own
      out.append(text.substr(i, 12));
      i += 11;
    } else if (IsSurrogate(unit)) {
      const char32_t carried = kCarriedBase + static_cast<char32_t>(unit - 0xD800) - 0x10000;
      out += kMarkerEscape;
      AppendHexEscape(out, 0xD800 + (carried >> 10));
      AppendHexEscape(out, 0xDC00 + (carried & 0x3FF));
      i += 5;
    } else {
      out.append(text.substr(i, 6));
      i += 5;
    }
  }
  return true;
}

// A parsed string with markers, as WTF-8.
std::string ReleaseCarried(const std::string& text) {
  if (text.find(kMarkerUtf8) == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, kMarkerUtf8.size(), kMarkerUtf8) == 0 &&
        i + kMarkerUtf8.size() < text.size()) {
      const Decoded next = DecodeWtf8(text, i + kMarkerUtf8.size());
      if (next.code_point == kMarker) {
        out += kMarkerUtf8;
      } else if (next.code_point >= kCarriedBase && next.code_point < kCarriedBase + 0x800) {
        AppendUtf8(out, 0xD800 + (next.code_point - kCarriedBase));
      }
      i += kMarkerUtf8.size() + (next.length ? next.length : 1);
      continue;
    }
    out += text[i++];
  }
  return out;
}

void ReleaseCarriedIn(Json& value) {
  if (value.is_string()) {
    value = ReleaseCarried(value.get_ref<const std::string&>());
  } else if (value.is_structured()) {
    for (Json& child : value) ReleaseCarriedIn(child);
  }
}

// The outgoing counterpart: a WTF-8 string whose lone surrogates are written as markers (and
// whose own markers are doubled), so that the serializer, which wants UTF-8, takes it.
std::string CarryOutgoing(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const Decoded decoded = DecodeWtf8(text, i);
    if (decoded.length == 0) {
      out += text[i++];  // the serializer reports it
      continue;
    }
    if (decoded.code_point == kMarker) {
      out += kMarkerUtf8;
      out += kMarkerUtf8;
    } else if (IsSurrogate(decoded.code_point)) {
      out += kMarkerUtf8;
      AppendUtf8(out, kCarriedBase + (decoded.code_point - 0xD800));
    } else {
      out.append(text, i, decoded.length);
    }
    i += decoded.length;
  }
  return out;
}

void CarryOutgoingIn(Json& value) {
  if (value.is_string()) {
    value = CarryOutgoing(value.get_ref<const std::string&>());
  } else if (value.is_structured()) {
    for (Json& child : value) CarryOutgoingIn(child);
  }
}

// Serialized text with markers: each carried unit becomes its escape again.
std::string WriteCarriedAsEscapes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, kMarkerUtf8.size(), kMarkerUtf8) == 0) {
      const Decoded next = i + kMarkerUtf8.size() < text.size()
                               ? DecodeWtf8(text, i + kMarkerUtf8.size())
                               : Decoded{};
      if (next.code_point >= kCarriedBase && next.code_point < kCarriedBase + 0x800) {
        AppendHexEscape(out, 0xD800 + (next.code_point - kCarriedBase));
      } else {
        out += kMarkerUtf8;  // a doubled marker stands for itself
      }
      i += kMarkerUtf8.size() + next.length;
      continue;
    }
    out += text[i++];
  }
  return out;
}

}  // namespace

std::optional<Json> ParseMessage(std::string_view text) {
  std::string carried;
  const bool lone = CarryLoneSurrogates(text, carried);
  Json value = Json::parse(lone ? std::string_view(carried) : text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  if (lone) ReleaseCarriedIn(value);
  return value;
}

std::string SerializeMessage(const Json& message) {
  try {
    return message.dump();
  } catch (const Json::type_error&) {
    // A string that is no UTF-8: it holds lone surrogates (or bad bytes, which the replacing
    // serializer below turns into U+FFFD).
  }
  Json carried = message;
  CarryOutgoingIn(carried);
  return WriteCarriedAsEscapes(carried.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::u16string Utf16FromWtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
      ++i;
      continue;
    }
    const Decoded decoded = DecodeWtf8(text, i);
    if (decoded.length == 0) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    if (decoded.code_point >= 0x10000) {
      const char32_t offset = decoded.code_point - 0x10000;
      out += static_cast<char16_t>(0xD800 + (offset >> 10));
      out += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
    } else {
      out += static_cast<char16_t>(decoded.code_point);
    }
    i += decoded.length;
  }
  return out;
}

std::string Wtf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                          (static_cast<char32_t>(text[i + 1]) - 0xDC00));
      ++i;
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

}  // namespace engines::chromium
