// Detection, and decoding and encoding: UTF-8, UTF-16, windows-1252, x-user-defined and
// replacement by hand here; the other single-byte encodings and the CJK ones by the tables of
// encoding_tables.cpp (filled from iconv, which never sees the process locale).
#include "web/encoding/encoding.h"

#include <array>
#include <cstdint>

#include "web/encoding/encoding_guess.h"
#include "web/encoding/encoding_tables.h"
#include "web/infra/utf.h"

namespace web::encoding {
namespace {

// windows-1252's 0x80..0x9F; its five undefined bytes are the C1 controls, as browsers decode
// them. 0xA0..0xFF are U+00A0..U+00FF.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Works by alternating ASCII runs with single high bytes, which are looked up or taken as their
// own code point.
std::string DecodeWindows1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (size_t at = 0; at < bytes.size(); ++at) {
    // A run of ASCII goes out as it is, in one piece.
    const size_t run = at;
    at = infra::AsciiRunEnd(bytes, at);
    out.append(bytes, run, at - run);
    if (at == bytes.size()) break;
    const auto b = static_cast<unsigned char>(bytes[at]);
    // The table index needs b to be 0x80 or more, which holds because the run stopped here. 0x80
    // gives entry 0, U+20AC, while 0xE9 goes straight to U+00E9.
    infra::AppendUtf8(b < 0xA0 ? kWindows1252High[b - 0x80] : b, out);
  }
  return out;
}

enum class ByteOrder { kLittleEndian, kBigEndian };

// Reads two bytes at a time and joins surrogate pairs; a surrogate without its partner becomes
// U+FFFD.
std::string DecodeUtf16(std::string_view bytes, ByteOrder order) {
  const bool big_endian = order == ByteOrder::kBigEndian;
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  auto unit = [&](size_t at) -> char16_t {
    // Unsigned bytes matter here: a signed value of 0x80 or above would spread ones into the other
    // half of the unit.
    unsigned char a = bytes[at], b = bytes[at + 1];
    return big_endian ? static_cast<char16_t>(a << 8 | b) : static_cast<char16_t>(b << 8 | a);
  };
  for (; i + 1 < bytes.size(); i += 2) {
    char16_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF) {
      // The low surrogate takes bytes i + 2 and i + 3, so both must exist before it is read.
      if (i + 3 < bytes.size()) {
        char16_t low = unit(i + 2);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200, which is U+1F600.
          infra::AppendUtf8(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00), out);
          // Skips the low surrogate; the loop's own step skips the high one.
          i += 2;
          continue;
        }
      }
      // Just the high surrogate is replaced. The unit after it is read afresh in the next round,
      // so an ordinary character there survives.
      infra::AppendUtf8(0xFFFD, out);
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      infra::AppendUtf8(0xFFFD, out);
    } else {
      infra::AppendUtf8(u, out);
    }
  }
  if (i < bytes.size()) infra::AppendUtf8(0xFFFD, out);  // an odd byte at the end
  return out;
}

void AppendReplacement(char32_t cp, bool numeric_references, std::string& out) {
  if (numeric_references) {
    out += "&#" + std::to_string(static_cast<uint32_t>(cp)) + ";";
  } else {
    out += '?';
  }
}

// ASCII and U+00A0..U+00FF are their own bytes, and the rest is searched for in the decoding
// table. U+0081 is in that table and encodes as 0x81, but U+0080 is not and gets the replacement.
std::string EncodeWindows1252(std::string_view utf8, bool numeric_references) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    // NextUtf8 moves `at` forward, which is why the loop has no step of its own.
    char32_t cp = infra::NextUtf8(utf8, at);
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
      continue;
    }
    int found = -1;
    for (int i = 0; i < 32 && found < 0; ++i) {
      if (kWindows1252High[i] == cp) found = i;
    }
    if (found >= 0) {
      out += static_cast<char>(0x80 + found);
    } else {
      AppendReplacement(cp, numeric_references, out);
    }
  }
  return out;
}

// Writes the code units alone, with no byte order mark in front.
std::string EncodeUtf16(std::string_view utf8, ByteOrder order) {
  const bool big_endian = order == ByteOrder::kBigEndian;
  std::string out;
  auto put = [&](char16_t u) {
    char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += big_endian ? hi : lo;
    out += big_endian ? lo : hi;
  };
  for (size_t at = 0; at < utf8.size();) {
    char32_t cp = infra::NextUtf8(utf8, at);
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600: the top ten bits, 0x3D, give D83D and the low ten, 0x200, give
      // DE00.
      cp -= 0x10000;
      put(static_cast<char16_t>(0xD800 + (cp >> 10)));
      put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      put(static_cast<char16_t>(cp));
    }
  }
  return out;
}

}  // namespace

// An unknown label also ends as UTF-8, so the result is a usable name for whatever comes in.
std::string OutputEncoding(std::string_view encoding) {
  std::optional<std::string> name = CanonicalEncoding(encoding);
  if (!name || *name == "replacement" || *name == "UTF-16LE" || *name == "UTF-16BE") {
    return "UTF-8";
  }
  return *name;
}

// https://html.spec.whatwg.org/#determining-the-character-encoding
namespace {

bool IsAscii(std::string_view bytes) { return infra::AsciiRunEnd(bytes, 0) == bytes.size(); }

}  // namespace

// The tests run from strongest evidence to weakest and the first answer is returned, so their
// order is the precedence. A byte order mark therefore beats a transport charset that contradicts
// it.
DetectedEncoding DetectEncoding(std::string_view bytes, std::string_view transport_charset) {
  // substr cuts short input down, so a document of one or two bytes simply fails the comparison.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return {"UTF-8", true, 3};
  if (bytes.substr(0, 2) == "\xFE\xFF") return {"UTF-16BE", true, 2};
  if (bytes.substr(0, 2) == "\xFF\xFE") return {"UTF-16LE", true, 2};
  // A transport label that is not recognised is passed over, and the search goes on with the
  // bytes.
  if (std::optional<std::string> transport = CanonicalEncoding(transport_charset)) {
    return {*transport, true, 0};
  }
  if (std::optional<std::string> meta = PrescanMetaCharset(bytes)) return {*meta, false, 0};
  // Nothing declares an encoding: as Chromium's detector does, bytes that are all valid UTF-8,
  // and not all ASCII, are UTF-8.
  if (IsAscii(bytes)) return {"windows-1252", false, 0};
  if (infra::IsValidUtf8(bytes)) return {"UTF-8", false, 0};
  // Then the encoding the bytes show (GBK, Shift_JIS, windows-1251...), else the default of the
  // Latin-script locales.
  if (std::optional<std::string> guessed = GuessLegacyEncoding(bytes)) return {*guessed, false, 0};
  return {"windows-1252", false, 0};
}

// An unknown label decodes as windows-1252, whereas EncodeFromUtf8 falls back to UTF-8.
std::string DecodeToUtf8(std::string_view bytes, std::string_view encoding) {
  std::string name = CanonicalEncoding(encoding).value_or("windows-1252");
  if (name == "UTF-8") return infra::SanitizeUtf8(bytes);
  if (name == "windows-1252") return DecodeWindows1252(bytes);
  if (name == "UTF-16LE") return DecodeUtf16(bytes, ByteOrder::kLittleEndian);
  if (name == "UTF-16BE") return DecodeUtf16(bytes, ByteOrder::kBigEndian);
  // The whole input, whatever its length, becomes a single U+FFFD; empty input stays empty.
  if (name == "replacement") return bytes.empty() ? "" : "\xEF\xBF\xBD";
  if (name == "x-user-defined") {
    std::string out;
    // High bytes move to a private-use block: 0x80 gives U+F780 and 0xFF gives U+F7FF.
    // EncodeFromUtf8 reverses this.
    for (unsigned char b : bytes) infra::AppendUtf8(b < 0x80 ? b : 0xF780 + (b - 0x80), out);
    return out;
  }
  std::string out;
  // The first call returns false without appending when the name is not a single-byte encoding, so
  // the second starts with an empty string.
  if (DecodeSingleByte(bytes, name, out) || DecodeMultiByte(bytes, name, out)) return out;
  return DecodeWindows1252(bytes);  // not reached: every canonical name is handled above
}

std::string EncodeFromUtf8(std::string_view utf8, std::string_view encoding,
                           bool numeric_references) {
  std::string name = CanonicalEncoding(encoding).value_or("UTF-8");
  // No character is missing from UTF-8, so numeric_references plays no part here.
  if (name == "UTF-8" || name == "replacement") return infra::SanitizeUtf8(utf8);
  if (name == "windows-1252") return EncodeWindows1252(utf8, numeric_references);
  if (name == "UTF-16LE") return EncodeUtf16(utf8, ByteOrder::kLittleEndian);
  if (name == "UTF-16BE") return EncodeUtf16(utf8, ByteOrder::kBigEndian);
  if (name == "x-user-defined") {
    std::string out;
    for (size_t at = 0; at < utf8.size();) {
      char32_t cp = infra::NextUtf8(utf8, at);
      if (cp < 0x80) {
        out += static_cast<char>(cp);
      } else if (cp >= 0xF780 && cp <= 0xF7FF) {
        // U+F780 less 0xF700 is 0x80, the byte it was decoded from.
        out += static_cast<char>(cp - 0xF700);
      } else {
        AppendReplacement(cp, numeric_references, out);
      }
    }
    return out;
  }
  std::string out;
  if (EncodeWithTables(utf8, name, numeric_references, out)) return out;
  return EncodeWindows1252(utf8, numeric_references);  // not reached, as above
}

}  // namespace web::encoding
