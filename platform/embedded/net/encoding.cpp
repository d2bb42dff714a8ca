// Decoding and encoding through iconv, with the encodings iconv gets differently from browsers
// (UTF-8, UTF-16, windows-1252, x-user-defined, replacement) done here by hand. iconv is only
// opened with explicit names, never //TRANSLIT, so the process locale plays no part.
#include "encoding.h"

#include <errno.h>
#include <iconv.h>

#include <array>
#include <cstring>

#include "encoding_tables.h"
#include "utf8.h"

namespace embedded {
namespace {

// windows-1252's 0x80..0x9F; its five undefined bytes are the C1 controls, as browsers decode
// them. 0xA0..0xFF are U+00A0..U+00FF.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The iconv name that decodes (or encodes) a canonical encoding; "" for those done by hand.
std::string IconvName(std::string_view name, bool encoding) {
  if (name == "IBM866") return "CP866";
  if (name == "ISO-8859-8-I") return "ISO-8859-8";
  if (name == "macintosh") return "MACINTOSH";
  if (name == "x-mac-cyrillic") return "MAC-CYRILLIC";
  if (name == "windows-874") return "CP874";
  if (name.substr(0, 8) == "windows-") return "CP" + std::string(name.substr(8));
  // GB18030 extends GBK with four-byte sequences. Decoding may accept the larger set, but encoding
  // must stay within GBK so that a reader of GBK can understand the output.
  if (name == "GBK") return encoding ? "GBK" : "GB18030";
  if (name == "gb18030") return "GB18030";
  if (name == "Big5") return "BIG5-HKSCS";
  if (name == "Shift_JIS") return "CP932";
  if (name == "EUC-KR") return "CP949";
  if (name.substr(0, 4) == "ISO-" || name.substr(0, 4) == "KOI8" || name == "EUC-JP") {
    return std::string(name);
  }
  return "";
}

bool IsWindowsSingleByte(std::string_view name) { return name.substr(0, 8) == "windows-"; }

// Owns one iconv descriptor and closes it once, which is why copying is disabled. Opening can
// fail, so callers check ok() before passing it to Convert. The descriptor also carries shift
// state between calls.
class Iconv {
 public:
  Iconv(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  // iconv_open reports failure as -1 cast to the handle type, not as null.
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Runs iconv over the input, appending to out and calling on_error(in, left) at each byte it
// cannot convert (EILSEQ) or a truncated end (EINVAL, with `truncated` true); on_error returns
// how many input bytes to skip.
template <typename OnError>
void Convert(Iconv& cd, std::string_view input, std::string& out, OnError on_error) {
  // iconv takes a non-const pointer for its input but does not write through it.
  char* in = const_cast<char*>(input.data());
  size_t in_left = input.size();
  std::array<char, 16384> chunk;
  auto drain = [&](char* end) { out.append(chunk.data(), end - chunk.data()); };
  // Each pass starts with an empty chunk and drains it into out before looking at the result.
  // Because of that order, whatever on_error appends to the same string lands after the text
  // converted before the bad byte.
  while (true) {
    char* dst = chunk.data();
    size_t dst_left = chunk.size();
    size_t r = in_left ? iconv(cd.get(), &in, &in_left, &dst, &dst_left)
                       : iconv(cd.get(), nullptr, nullptr, &dst, &dst_left);
    // Saved at once, because appending to out may allocate and change errno.
    int error = errno;
    drain(dst);
    if (r != static_cast<size_t>(-1)) {
      if (in_left == 0) {
        // Flush any shift state (ISO-2022-JP back to ASCII).
        dst = chunk.data();
        dst_left = chunk.size();
        iconv(cd.get(), nullptr, nullptr, &dst, &dst_left);
        drain(dst);
        return;
      }
      continue;
    }
    // The chunk was full; it has been drained and iconv has moved the input pointer past what it
    // used, so the next pass carries on from there.
    if (error == E2BIG) continue;
    bool truncated = error == EINVAL;
    size_t skip = on_error(std::string_view(in, in_left), truncated);
    // A skip of zero would meet the same byte forever, and one beyond the input would wrap in_left
    // around, so both are taken as skipping all that is left.
    if (skip == 0 || skip > in_left) skip = in_left;
    in += skip;
    in_left -= skip;
    // The input can also end in a skipped error, and the closing shift sequence is needed then as
    // well.
    if (in_left == 0) {
      dst = chunk.data();
      dst_left = chunk.size();
      iconv(cd.get(), nullptr, nullptr, &dst, &dst_left);
      drain(dst);
      return;
    }
  }
}

std::string DecodeWindows1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  // Unsigned, since with a signed char the bytes from 0x80 up would be negative and pass the ASCII
  // test below.
  for (unsigned char b : bytes) {
    if (b < 0x80) {
      out += static_cast<char>(b);
    } else {
      AppendUtf8(b < 0xA0 ? kWindows1252High[b - 0x80] : b, out);
    }
  }
  return out;
}

std::string DecodeUtf16(std::string_view bytes, bool big_endian) {
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  // Reads two bytes without a bounds check, so each caller first makes sure that at + 1 is inside
  // the input.
  auto unit = [&](size_t at) -> char16_t {
    unsigned char a = bytes[at], b = bytes[at + 1];
    return big_endian ? static_cast<char16_t>(a << 8 | b) : static_cast<char16_t>(b << 8 | a);
  };
  for (; i + 1 < bytes.size(); i += 2) {
    char16_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 3 < bytes.size()) {
        char16_t low = unit(i + 2);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The extra step
          // of two below, with the loop's own, moves past all four bytes.
          AppendUtf8(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00), out);
          i += 2;
          continue;
        }
      }
      // Only the unpaired high surrogate is replaced. The unit after it is read again on the next
      // pass, so an ordinary character there is not lost.
      AppendUtf8(0xFFFD, out);
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      AppendUtf8(0xFFFD, out);
    } else {
      AppendUtf8(u, out);
    }
  }
  if (i < bytes.size()) AppendUtf8(0xFFFD, out);  // an odd byte at the end
  return out;
}

std::string DecodeWithIconv(std::string_view bytes, std::string_view name) {
  Iconv cd("UTF-8", IconvName(name, false));
  // An encoding this iconv does not provide is decoded as windows-1252, so the caller gets text
  // rather than an error.
  if (!cd.ok()) return DecodeWindows1252(bytes);
  bool gb = name == "GBK" || name == "gb18030";
  bool windows = IsWindowsSingleByte(name);
  std::string out;
  out.reserve(bytes.size() * 2);
  Convert(cd, bytes, out, [&](std::string_view rest, bool truncated) -> size_t {
    unsigned char b = rest[0];
    // An incomplete sequence at the end becomes a single U+FFFD, however many bytes it has, and
    // returning the full size ends the conversion.
    if (truncated) {
      AppendUtf8(0xFFFD, out);
      return rest.size();
    }
    if (windows && b >= 0x80 && b < 0xA0) {
      AppendUtf8(b, out);  // an undefined byte decodes as its C1 control
    } else if (gb && b == 0x80) {
      AppendUtf8(0x20AC, out);
    } else {
      AppendUtf8(0xFFFD, out);
    }
    // Just one byte is skipped, so a valid character starting right after the bad byte is still
    // decoded.
    return 1;
  });
  return out;
}

void AppendReplacement(char32_t cp, bool numeric_references, std::string& out) {
  if (numeric_references) {
    // The reference is decimal: U+20AC becomes &#8364;.
    out += "&#" + std::to_string(static_cast<uint32_t>(cp)) + ";";
  } else {
    out += '?';
  }
}

std::string EncodeWindows1252(std::string_view utf8, bool numeric_references) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    char32_t cp = NextUtf8(utf8, at);
    // U+0080 to U+009F are left out here and looked up in the table: U+0081 is there and gives its
    // own byte, but U+0080 is not, as byte 0x80 belongs to the euro sign.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
      continue;
    }
    int found = -1;
    for (int i = 0; i < 32 && found < 0; ++i) {
      if (kWindows1252High[i] == cp) found = i;
    }
    if (found >= 0) {
      // The table index is the offset from 0x80: U+2013 stands at 22 and becomes 0x96.
      out += static_cast<char>(0x80 + found);
    } else {
      AppendReplacement(cp, numeric_references, out);
    }
  }
  return out;
}

// Takes no numeric_references flag because UTF-16 can hold every code point. No byte order mark is
// written.
std::string EncodeUtf16(std::string_view utf8, bool big_endian) {
  std::string out;
  auto put = [&](char16_t u) {
    char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += big_endian ? hi : lo;
    out += big_endian ? lo : hi;
  };
  for (size_t at = 0; at < utf8.size();) {
    char32_t cp = NextUtf8(utf8, at);
    if (cp >= 0x10000) {
      // The reverse of the decoder's sum: U+1F600 leaves 0xF600, whose upper bits 0x3D give D83D
      // and whose lower ten bits 0x200 give DE00.
      cp -= 0x10000;
      put(static_cast<char16_t>(0xD800 + (cp >> 10)));
      put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      put(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string EncodeWithIconv(std::string_view utf8, std::string_view name, bool numeric_references) {
  Iconv cd(IconvName(name, true), "UTF-8");
  if (!cd.ok()) return EncodeWindows1252(utf8, numeric_references);
  // With malformed sequences dealt with first, an error from iconv points to a character the
  // target encoding lacks.
  std::string input = SanitizeUtf8(utf8);
  std::string out;
  out.reserve(input.size());
  Convert(cd, input, out, [&](std::string_view rest, bool) -> size_t {
    size_t at = 0;
    char32_t cp = NextUtf8(rest, at);
    // Return to the initial shift state before the plain ASCII reference.
    std::array<char, 16> reset;
    char* dst = reset.data();
    size_t dst_left = reset.size();
    // A null input makes iconv write the sequence back to the initial state and reset the
    // descriptor. Without it, an ISO-2022-JP reader still in two-byte mode would take the
    // reference's characters for halves of kanji. Later text gets a new escape when it needs one.
    iconv(cd.get(), nullptr, nullptr, &dst, &dst_left);
    out.append(reset.data(), dst - reset.data());
    AppendReplacement(cp, numeric_references, out);
    // Skips the whole character, not one byte as when decoding; otherwise its continuation bytes
    // would each raise another error.
    return at;
  });
  return out;
}

}  // namespace

std::string OutputEncoding(std::string_view encoding) {
  std::optional<std::string> name = CanonicalEncoding(encoding);
  // Text is never sent out in UTF-16 or replacement through this function; these and unknown
  // labels become UTF-8.
  if (!name || *name == "replacement" || *name == "UTF-16LE" || *name == "UTF-16BE") {
    return "UTF-8";
  }
  return *name;
}

// https://html.spec.whatwg.org/#determining-the-character-encoding
DetectedEncoding DetectEncoding(std::string_view bytes, std::string_view transport_charset) {
  // The order is the precedence: a byte order mark beats the transport's charset, which beats a
  // meta declaration. The flag is true for the first two and false for a meta or default result.
  // The last value is the length of the mark, so 3, 2 or 0 bytes precede the text.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return {"UTF-8", true, 3};
  if (bytes.substr(0, 2) == "\xFE\xFF") return {"UTF-16BE", true, 2};
  if (bytes.substr(0, 2) == "\xFF\xFE") return {"UTF-16LE", true, 2};
  // A label that is not recognised gives nothing here, so the search goes on to the markup as if
  // no charset had been sent.
  if (std::optional<std::string> transport = CanonicalEncoding(transport_charset)) {
    return {*transport, true, 0};
  }
  if (std::optional<std::string> meta = PrescanMetaCharset(bytes)) return {*meta, false, 0};
  return {"windows-1252", false, 0};
}

std::string DecodeToUtf8(std::string_view bytes, std::string_view encoding) {
  // Unknown labels fall back to windows-1252 here but to UTF-8 in EncodeFromUtf8, so a round trip
  // under an unknown label need not preserve the text.
  std::string name = CanonicalEncoding(encoding).value_or("windows-1252");
  if (name == "UTF-8") return SanitizeUtf8(bytes);
  if (name == "windows-1252") return DecodeWindows1252(bytes);
  if (name == "UTF-16LE") return DecodeUtf16(bytes, false);
  if (name == "UTF-16BE") return DecodeUtf16(bytes, true);
  // Any content at all, whatever its length, decodes to one U+FFFD.
  if (name == "replacement") return bytes.empty() ? "" : "\xEF\xBF\xBD";
  if (name == "x-user-defined") {
    std::string out;
    // The upper half moves into the private use area, 0x80 to U+F780 and 0xFF to U+F7FF, so that
    // each byte can be recovered from the text.
    for (unsigned char b : bytes) AppendUtf8(b < 0x80 ? b : 0xF780 + (b - 0x80), out);
    return out;
  }
  std::string out;
  if (DecodeSingleByte(bytes, name, out) || DecodeMultiByte(bytes, name, out)) return out;
  return DecodeWithIconv(bytes, name);  // ISO-2022-JP
}

std::string EncodeFromUtf8(std::string_view utf8, std::string_view encoding,
                           bool numeric_references) {
  std::string name = CanonicalEncoding(encoding).value_or("UTF-8");
  if (name == "UTF-8" || name == "replacement") return SanitizeUtf8(utf8);
  if (name == "windows-1252") return EncodeWindows1252(utf8, numeric_references);
  if (name == "UTF-16LE") return EncodeUtf16(utf8, false);
  if (name == "UTF-16BE") return EncodeUtf16(utf8, true);
  if (name == "x-user-defined") {
    std::string out;
    for (size_t at = 0; at < utf8.size();) {
      char32_t cp = NextUtf8(utf8, at);
      if (cp < 0x80) {
        out += static_cast<char>(cp);
      } else if (cp >= 0xF780 && cp <= 0xF7FF) {
        // Undoes the decoder's mapping: 0xF780 - 0xF700 is 0x80.
        out += static_cast<char>(cp - 0xF700);
      } else {
        AppendReplacement(cp, numeric_references, out);
      }
    }
    return out;
  }
  std::string out;
  if (EncodeWithTables(utf8, name, numeric_references, out)) return out;
  return EncodeWithIconv(utf8, name, numeric_references);  // ISO-2022-JP
}

}  // namespace embedded
